// The rule that tells code page 437 text from Windows-1252 text, held to
// the texts people have: the same words saved by MS-DOS and by Windows.
#include "charset/eight_bit_evidence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Verdict = EightBitEvidence::Verdict;

Verdict Of(const std::string& text) {
  // The size comes from the string, not from a terminator. The cast is needed because the bytes
  // above 7Fh must be weighed as 80h to FFh, while plain char may be signed.
  return WeighEightBitText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(EightBitEvidence, TellsWindowsTextFromMsDosText) {
  const struct {
    const char* what;
    // A hex escape takes in every hex digit behind it, so a literal is split where the next letter
    // is one: "\x93" "Conversa" keeps the C out of the escape, and "\x96" "5" the 5.
    std::string text;
    // Exactly one verdict per text, also where the evidence is mixed: box drawing beside Caf\xe9
    // must still give kCp437, and letters that code pages 437 and 850 share give kCp437 too. kNone
    // stands for a text that speaks for no side.
    Verdict verdict;
  } cases[] = {
      {"Windows quotes in a pair around a word", "the \x93" "Conversa\x94 echoes",
       Verdict::kWindows1252},
      {"a Windows quote pair after punctuation", "he said \x93Hi.\x94", Verdict::kWindows1252},
      {"an en dash between spaces", "Ames \x96 Iowa", Verdict::kWindows1252},
      {"an em dash between spaces", "modem \x97 telnet only", Verdict::kWindows1252},
      {"an en dash between numbers", "open 9\x96" "5", Verdict::kWindows1252},
      {"\xe9 inside a word", "Caf\xe9 Central", Verdict::kWindows1252},
      {"\xfc inside a word", "Z\xfcrich", Verdict::kWindows1252},
      {"\xf1 inside a word", "Espa\xf1" "a", Verdict::kWindows1252},
      {"an apostrophe between letters", "don\x92t", Verdict::kWindows1252},
      {"box drawing of the example list", "\xc9\xcd\xcd\xcd\xbb \xba Doors \xba",
       Verdict::kCp437},
      {"\x82 inside a word: code page 437's \xc3\xa9", "Caf\x82 Central", Verdict::kCp437},
      {"\x81 inside a word: code page 437's \xc3\xbc", "Z\x81rich", Verdict::kCp437},
      {"\xa4 inside a word: code page 437's \xc3\xb1", "Espa\xa4" "a", Verdict::kCp437},
      {"a byte that Windows-1252 has no character for", "x \x8d y", Verdict::kCp437},
      {"box drawing beside a Windows letter is still MS-DOS text",
       "\xc9\xcd\xcd\xbb Caf\xe9 \xc8\xcd\xcd\xbc", Verdict::kCp437},
      {"\x9d and \x9b inside words: code page 850's \xc3\x98 and \xc3\xb8",
       "K\x9d" "benhavn, Troms\x9b", Verdict::kCp850},
      {"\xb5 in a word: code page 850's \xc3\x81", "\xb5rhus", Verdict::kCp850},
      {"code page 850's letters beside its own box drawing", "\xc9\xcd\xbb Troms\x9b",
       Verdict::kCp850},
      {"box drawing that code page 850 lacks speaks for 437", "\xc9\xd1\xcd\xb8 Troms\x9b",
       Verdict::kCp437},
      {"letters the two share say 437, which reads them alike", "Z\x81rich", Verdict::kCp437},
      {"a Windows \xc3\xb8 is no code page 850", "Troms\xf8", Verdict::kWindows1252},
      {"ASCII alone says nothing", "Portland, OR", Verdict::kNone},
      {"a byte beyond ASCII with nothing beside it says nothing", "\xb0", Verdict::kNone},
  };
  for (const auto& c : cases) {
    // The bytes in `what` are printed as they are when a case fails, so some names show up garbled
    // on a UTF-8 terminal.
    EXPECT_EQ(Of(c.text), c.verdict) << c.what;
  }
}

TEST(EightBitEvidence, WeighsBytesAcrossPiecesAsInOne) {
  const std::string text = "the \x93" "Conversa\x94 echoes, Caf\xe9";
  // Every cut leaves at least one byte on each side. Among them are the cuts right before and
  // right after each quote, where a byte and the neighbour that gives it meaning fall into
  // different pieces.
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    EightBitEvidence evidence;
    evidence.StartLine(1);
    auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The fourth argument is the column of the piece's first byte, counted from 1, and the last is
    // the byte in front of the piece, 0 at the start of the line.
    evidence.Add(bytes, cut, 0, 1, 0);
    // With a cut of 13 the second piece begins with \x94 at column 14, and the byte before it is
    // the final a of Conversa. Without that byte the quote would seem to stand at the start of a
    // line.
    evidence.Add(bytes + cut, text.size() - cut, 0, cut + 1, bytes[cut - 1]);
    // The line is ended before the verdict is read, so that evidence which waits for the next
    // byte, such as the \xe9 at the very end, can be settled.
    evidence.EndLine();
    EXPECT_EQ(evidence.verdict(), Verdict::kWindows1252) << "cut at " << cut;
    // The opening quote stands at column 5, but the place reported is that of the closing one,
    // column 14: it is the pair that counts.
    EXPECT_EQ(evidence.first_windows_column(), 14u) << "cut at " << cut;
    EXPECT_EQ(evidence.first_windows_byte(), 0x94) << "cut at " << cut;
  }
}

}  // namespace
