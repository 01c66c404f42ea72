// The two imports: what list each makes, and where each error and warning
// points in its input.
#include "companions/json_import.h"
#include "companions/text_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message a case expects. Errors and warnings share this form, and their order in a case
// counts.
struct Said {
  bool error;
  std::uint64_t line;
  std::uint64_t column;
  std::string words;  // a part of the text
};

struct ImportCase {
  const char* what;
  std::string input;
  std::string list;  // what is made; empty with an error
  std::vector<Said> messages;
};

// Compares the list byte for byte and the messages one by one, in order. The ASSERT on their
// number returns from this function alone: it keeps the loop from indexing past the shorter
// vector, and the caller goes on with its next case.
void Expect(const ImportCase& c, const ImportResult& got) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(got.list, c.list);
  bool any_error = false;
  ASSERT_EQ(got.messages.size(), c.messages.size());
  for (std::size_t i = 0; i < c.messages.size(); ++i) {
    const ImportMessage& m = got.messages[i];
    // Warnings leave an import successful, so the expected value of failed is worked out from the
    // errors instead of being written into each case.
    any_error = any_error || m.error;
    EXPECT_EQ(m.error, c.messages[i].error) << m.text;
    EXPECT_EQ(m.at.line, c.messages[i].line) << m.text;
    EXPECT_EQ(m.at.column, c.messages[i].column) << m.text;
    EXPECT_NE(m.text.find(c.messages[i].words), std::string::npos) << m.text;
  }
  EXPECT_EQ(got.failed, any_error);
}

// Builds one entry as it is written: eight lines with CR LF, those without a text blank. The texts
// must already be bytes of code page 437, since nothing is converted here, and texts past the
// eighth are dropped.
std::string Lines(const std::vector<std::string>& texts) {
  std::string list;
  for (std::size_t i = 0; i < 8; ++i) list += (i < texts.size() ? texts[i] : "") + "\r\n";
  return list;
}

// Serves as the wanted list and, in some cases, as input with CR LF ends. It is 24 bytes long, so
// substr(0, 23) ends in a lone CR.
const std::string kEight = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n";

TEST(ImportText, MakesCodePage437LinesWithCrLf) {
  const std::vector<ImportCase> cases = {
      {"LF ends", "a\nb\nc\nd\ne\nf\ng\nh\n", kEight, {}},
      {"CR LF ends", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n", kEight, {}},
      {"CR ends", "a\rb\rc\rd\re\rf\rg\rh\r", kEight, {}},
      {"mixed ends, and a last line without one", "a\nb\r\nc\rd\ne\nf\ng\nh", kEight, {}},
      {"a byte order mark is skipped", "\xEF\xBB\xBF" "a\nb\nc\nd\ne\nf\ng\nh", kEight, {}},
      {"blank lines are lines, LF CR is two ends", "\n\n\n\n\n\n\n\r", Lines({}), {}},
      {"letters and box drawing",
       "Z\xc3\xbcrich \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n2\n3\n4\n5\n6\n7\n8\n",
       "Z\x81rich \xc9\xcd\xbb\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n", {}},
      {"control characters and tabs pass", "\t\x01x\n2\n3\n4\n5\n6\n7\n8\n",
       "\t\x01x\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n", {}},
      {"a line longer than its field is kept whole, with a warning",
       "Z\xc3\xbcrich Bulletin Board\n(503) 555-01423\n3\n4\n5\n6\n7\n8\n",
       "Z\x81rich Bulletin Board\r\n(503) 555-01423\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       {{false, 1, 22, "entry 1, name: 21 characters, and the field holds 20"},
        {false, 2, 15, "entry 1, line2: 15 characters"}}},
      {"a short last entry", "a\nb\nc\nd\ne\nf\ng\nh\nnext\n",
       kEight + "next\r\n", {{false, 9, 1, "the last entry, 2, has only 1 of its 8 lines"}}},
      {"empty input", "", "", {{false, 1, 1, "the input is empty"}}},
      {"every character without a code page 437 form in a line is named",
       "a\nPrice \xe2\x82\xac" "5, \xe2\x80\x9cquoted\xe2\x80\x9d\n", "",
       {{true, 2, 7, "\xe2\x82\xac (U+20AC) has no form in code page 437"},
        {true, 2, 13, "\xe2\x80\x9c (U+201C) has no form in code page 437; with --substitute"},
        {true, 2, 22, "\xe2\x80\x9d (U+201D) has no form"}}},
      {"an emoji", "\xf0\x9f\x98\x80", "", {{true, 1, 1, "(U+1F600) has no form"}}},
      {"not UTF-8: a code page 437 byte", "ok\nCaf\x82\n", "",
       {{true, 2, 4, "byte 82 is not UTF-8"}}},
      {"not UTF-8: an overlong form and a surrogate", "\xc0\xaf\n\xed\xa0\x80\n", "",
       {{true, 1, 1, "byte C0"}, {true, 2, 1, "byte ED"}}},
      {"a Ctrl-Z ends the text, as it ends the list, and what is behind it is left out",
       "a\x1a" "b\xff\n", "a\r\n",
       {{false, 1, 2, "a Ctrl-Z ends the list here, as the converter reads it: the 3 bytes "
                      "behind it, which the converter never reads, are left out"},
        {false, 1, 1, "the last entry, 1, has only 1 of its 8 lines"}}},
  };
  // Without a second argument the input is read as UTF-8, or as UTF-16 when it begins with that
  // mark, and no substitute is made.
  for (const ImportCase& c : cases) Expect(c, ImportText(c.input));
}

// Text that today's editors write, read the ways a user may ask for.
TEST(ImportText, ReadsEachWayAsked) {
  // The input and what it should give, together with the options it is read with. A case with {}
  // uses the defaults.
  struct Case {
    ImportCase c;
    TextImport how;
  };
  const TextImport paragraphs{.paragraphs = true};
  const TextImport substitute{.substitute = true};
  const TextImport cp437{.encoding = TextEncoding::kCp437};
  const TextImport windows{.encoding = TextEncoding::kWindows1252};
  const TextImport windows_substitute{.encoding = TextEncoding::kWindows1252, .substitute = true};
  const std::string utf16_le = std::string("\xFF\xFE", 2) + std::string("Z\0\xFC\0r\0\n\0", 8) +
                               std::string("\x3D\xD8\x00\xDE", 4);  // U+1F600, no form
  // The same first line with the high byte first, then U+00E3 as a second line without a line end.
  // That line still counts and comes out as "a" with CR LF.
  const std::string utf16_be = std::string("\xFE\xFF", 2) + std::string("\0Z\0\xFC\0r\0\n", 8) +
                               std::string("\0\xE3", 2);
  // Paragraphs fill each entry up to eight lines, so a short one brings no warning, while an input
  // read as lines leaves its last entry short and says so. A line of only spaces and tabs counts
  // as blank. The encodings of one byte to a character have columns equal to characters. Bytes
  // that are not UTF-8 fail the import, with a hint that names a likely encoding; the list is
  // never converted on that guess.
  const Case cases[] = {
      {{"paragraphs: blank lines end entries, several count as one, none at the edges",
        "\n\na\nb\n\n\n \t\nc\n\n", Lines({"a", "b"}) + Lines({"c"}), {}}, paragraphs},
      {{"blank lines between entries, read as lines: told once, naming --paragraphs",
        "a\nb\nc\nd\ne\nf\ng\nh\n\nx\n2\n3\n4\n5\n6\n7\n\ny\n",
        kEight + "\r\nx\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n\r\ny\r\n",
        {{false, 9, 1, "line 9 is blank, and the converter takes it as the name of entry 2"},
         {false, 17, 1, "the last entry, 3, has only 2 of its 8 lines"}}}, {}},
      {{"paragraphs: an entry of eight lines", "a\nb\nc\nd\ne\nf\ng\nh\n\nx\n",
        kEight + Lines({"x"}), {}}, paragraphs},
      {{"paragraphs: a ninth line is an error at its place", "a\nb\nc\nd\ne\nf\ng\nh\ni\n", "",
        {{true, 9, 1, "entry 1 has a ninth line here"}}}, paragraphs},
      {{"paragraphs: nothing but blank lines", "\n \n\n", "", {{false, 1, 1, "the input is empty"}}},
       paragraphs},
      {{"a substitute, with a warning at its place", "S\xc3\xa3o Paulo\n\xc5\x81\xc3\xb3" "d\xc5\xba\n",
        "Sao Paulo\r\nL\xa2" "dz\r\n",
        {{false, 1, 2, "\xc3\xa3 (U+00E3) becomes a"}, {false, 2, 1, "\xc5\x81 (U+0141) becomes L"},
         {false, 2, 6, "\xc5\xba (U+017A) becomes z"},
         {false, 1, 1, "the last entry, 1, has only 2 of its 8 lines"}}}, substitute},
      {{"typographic quotes, dashes and the ellipsis",
        "\xe2\x80\x9cHi\xe2\x80\x9d \xe2\x80\x98x\xe2\x80\x99 a\xe2\x80\x93" "b\xe2\x80\x94" "c\xe2\x80\xa6",
        "\"Hi\" 'x' a-b-c...\r\n",
        {{false, 1, 1, "becomes \""}, {false, 1, 6, "becomes \""}, {false, 1, 10, "becomes '"},
         {false, 1, 14, "becomes '"}, {false, 1, 19, "becomes -"}, {false, 1, 23, "becomes -"},
         {false, 1, 27, "becomes ..."}, {false, 1, 1, "has only 1 of its 8 lines"}}}, substitute},
      {{"a substitute not asked for names --substitute", "S\xc3\xa3o\n", "",
        {{true, 1, 2, "\xc3\xa3 (U+00E3) has no form in code page 437; with --substitute it "
                      "becomes a"}}}, {}},
      {{"a character without a substitute", "\xf0\x9f\x98\x80\n", "",
        {{true, 1, 1, "(U+1F600) has no form in code page 437, and no substitute"}}},
       substitute},
      {{"a substitute that makes the text longer than its field",
        "12345678901234567890\xe2\x80\xa6\n", "12345678901234567890...\r\n",
        {{false, 1, 21, "becomes ..."}, {false, 1, 21, "23 characters, and the field holds 20"},
         {false, 1, 1, "has only 1"}}}, substitute},
      {{"code page 437 with LF ends is mended, every byte kept",
        "\xc9\xcd\xbb Z\x81rich\n\x01\x7f\xff\n\n", "\xc9\xcd\xbb Z\x81rich\r\n\x01\x7f\xff\r\n\r\n",
        {{false, 1, 1, "has only 3 of its 8 lines"}}}, cp437},
      {{"code page 437: a Ctrl-Z inside a line ends the text", "x\nab\x1a" "c\n", "x\r\nab\r\n",
        {{false, 2, 3, "the 2 bytes behind it"}, {false, 1, 1, "has only 2 of its 8 lines"}}},
       cp437},
      {{"code page 850: \x9d and \x9b are \xc3\x98 and \xc3\xb8, \xb5 is \xc3\x81",
        "K\x9dge Troms\x9b \xb5rhus\n\x82\n", "KOge Tromso Arhus\r\n\x82\r\n",
        {{false, 1, 2, "\xc3\x98 (U+00D8) becomes O"}, {false, 1, 11, "\xc3\xb8 (U+00F8) becomes o"},
         {false, 1, 13, "\xc3\x81 (U+00C1) becomes A"}, {false, 1, 1, "has only 2 of its 8"}}},
       {.encoding = TextEncoding::kCp850, .substitute = true}},
      {{"code page 850: a letter without a form names the substitute", "\x9d\n", "",
        {{true, 1, 1, "\xc3\x98 (U+00D8) has no form in code page 437; with --substitute it "
                      "becomes O"}}}, {.encoding = TextEncoding::kCp850}},
      {{"Latin-1 is read as Windows-1252, told once where Latin-1 has a control",
        "caf\xe9 \x93q\x94\n", "caf\x82 \"q\"\r\n",
        {{false, 1, 6, "byte 93 is a control character in Latin-1 (ISO-8859-1), which no text "
                       "holds; it is read as Windows-1252 reads it, as \xe2\x80\x9c (U+201C)"},
         {false, 1, 6, "(U+201C) becomes \""}, {false, 1, 8, "(U+201D) becomes \""},
         {false, 1, 1, "has only 1 of its 8 lines"}}},
       {.encoding = TextEncoding::kLatin1, .substitute = true}},
      {{"Latin-1 without the bytes where it differs: no word of it", "caf\xe9\n", "caf\x82\r\n",
        {{false, 1, 1, "has only 1 of its 8 lines"}}}, {.encoding = TextEncoding::kLatin1}},
      {{"one Ctrl-Z at the very end ends the text", kEight.substr(0, 23) + "\x1a", kEight, {}}, {}},
      {{"Windows-1252, and Latin-1 with it: caf\xe9 is caf\xc3\xa9, \x93 and \x94 quotes",
        "caf\xe9 \x93q\x94\n\xc4\xe4\n", "caf\x82 \"q\"\r\n\x8e\x84\r\n",
        {{false, 1, 6, "\xe2\x80\x9c (U+201C) becomes \""},
         {false, 1, 8, "\xe2\x80\x9d (U+201D) becomes \""},
         {false, 1, 1, "has only 2 of its 8 lines"}}}, windows_substitute},
      {{"Windows-1252: a byte that stands for nothing", "ok\nx\x81\n", "",
        {{true, 2, 2, "byte 81 stands for no character in Windows-1252"}}}, windows},
      {{"UTF-16, little-endian", utf16_le, "",
        {{true, 2, 1, "(U+1F600) has no form in code page 437"}}}, {}},
      {{"UTF-16, big-endian", utf16_be, "Z\x81r\r\n\x61\r\n",
        {{false, 2, 1, "\xc3\xa3 (U+00E3) becomes a"}, {false, 1, 1, "has only 2 of its 8"}}},
       substitute},
      {{"UTF-16 without its mark is named, never read as single bytes",
        std::string("Z\0\xfc\0r\0\n\0", 8), "",
        {{true, 1, 1, "the input is UTF-16 without a byte order mark, a NUL beside each "
                      "letter (little-endian): import it with --encoding utf-16le"}}}, {}},
      {{"UTF-16 without its mark, read as asked", std::string("Z\0\xfc\0r\0\n\0", 8),
        "Z\x81r\r\n", {{false, 1, 1, "has only 1 of its 8"}}},
       {.encoding = TextEncoding::kUtf16Le}},
      {{"UTF-16 without its mark, big-endian", std::string("\0Z\0\xfc\0r", 6), "Z\x81r\r\n",
        {{false, 1, 1, "has only 1 of its 8"}}}, {.encoding = TextEncoding::kUtf16Be}},
      {{"UTF-16: an odd byte at the end", std::string("\xFF\xFE" "a\0b", 5), "",
        {{true, 1, 2, "an odd byte at the end"}}}, {}},
      {{"UTF-16: a surrogate without its pair", std::string("\xFF\xFE" "a\0\x00\xD8" "b\0", 8), "",
        {{true, 1, 2, "a surrogate without its pair"}}}, {}},
      {{"not UTF-8, and box drawing: the hint names cp437 first", "\xc9\xcd\xcd\xbb\n", "",
        {{true, 1, 1, "byte C9 is not UTF-8; the list looks like code page 437, as MS-DOS "
                      "wrote it: import it with --encoding cp437"}}}, {}},
      {{"not UTF-8, and code page 850's \xc3\xb8: the hint names cp850 first", "Troms\x9b\n", "",
        {{true, 1, 6, "byte 9B is not UTF-8; the list looks like code page 850, as MS-DOS "
                      "wrote it in western Europe: import it with --encoding cp850"}}}, {}},
      {{"not UTF-8, and Windows punctuation: the hint names windows-1252 first", "caf\xe9\n", "",
        {{true, 1, 4, "the list looks like a Windows text: import it with --encoding "
                      "windows-1252"}}}, {}},
  };
  // Only the options differ from the plain test above: the same comparison checks list, messages
  // and places.
  for (const Case& c : cases) Expect(c.c, ImportText(c.c.input, c.how));
}

// What people's tools make of a list: substitutes that are not ASCII,
// accents written apart, doubled CRs, end marks in blocks and byte order
// marks, in every encoding.
TEST(ImportText, WritesWhatItSays) {
  // As in the test before, a case carries its own options, so that one table can mix encodings.
  struct Case {
    ImportCase c;
    TextImport how;
  };
  const TextImport substitute{.substitute = true};
  const TextImport cp437{.encoding = TextEncoding::kCp437};
  const TextImport windows{.encoding = TextEncoding::kWindows1252};
  const std::string last1 = "the last entry, 1, has only 1 of its 8 lines";
  // The warning for a long text is measured on what is written but placed in the input. The first
  // case writes 24 characters: the 21st is the space before the euro sign, at byte 27 of the
  // input. It comes after the euro sign's own message at 28, so messages are not sorted by column.
  // In the UTF-16 case with an end mark, the unit behind the mark has the bytes 1A 62. It is one
  // character and no padding, and the lone surrogate after it brings no error, as nothing behind
  // the mark is read.
  const Case cases[] = {
      {{"substitutes of code page 437's letters, and of two characters",
        "Ath\xc3\xadna \xce\xac 20\xe2\x84\x83 \xc7\xa2 \xc4\xbf \xef\xbf\xa1 \xe2\x82\xac",
        "Ath\xa1na \xe0 20\xf8" "C \x92 L\xfa \x9c EUR\r\n",
        {{false, 1, 9, "\xce\xac (U+03AC) becomes \xce\xb1, which"},
         {false, 1, 14, "\xe2\x84\x83 (U+2103) becomes \xc2\xb0" "C, which"},
         {false, 1, 18, "(U+01E2) becomes \xc3\x86"}, {false, 1, 21, "(U+013F) becomes L\xc2\xb7"},
         {false, 1, 24, "(U+FFE1) becomes \xc2\xa3"}, {false, 1, 28, "(U+20AC) becomes EUR, which"},
         {false, 1, 27, "24 characters, and the field holds 20"}, {false, 1, 1, last1}}},
       substitute},
      {{"symbols of convention, and a fraction with a plain slash",
        "\xc2\xa9 \xc5\x93 \xc2\xbe\n", "(C) oe 3/4\r\n",
        {{false, 1, 1, "(U+00A9) becomes (C)"}, {false, 1, 4, "(U+0153) becomes oe"},
         {false, 1, 7, "(U+00BE) becomes 3/4"}, {false, 1, 1, last1}}}, substitute},
      {{"a mark that strikes through negates: no substitute", "1 \xe2\x89\xa0 2\n", "",
        {{true, 1, 3, "\xe2\x89\xa0 (U+2260) has no form in code page 437, and no substitute"}}},
       substitute},
      {{"a substitute that would be a Ctrl-Z stays an error", "x\xef\xbf\xab\n", "",
        {{true, 1, 2, "\xef\xbf\xab (U+FFEB) has no form in code page 437, and its nearest, "
                      "\xe2\x86\x92, is written as a Ctrl-Z"}}}, substitute},
      {{"a substitute not asked for is named as it would be written", "\xce\xac\n", "",
        {{true, 1, 1, "with --substitute it becomes \xce\xb1"}}}, {}},
      {{"accents written apart compose: e and U+0301 is \xc3\xa9",
        "Cafe\xcc\x81 Zu\xcc\x88rich\n", "Caf\x82 Z\x81rich\r\n", {{false, 1, 1, last1}}}, {}},
      {{"marks in another order compose alike", "a\xcc\xa3\xcc\x82 a\xcc\x82\xcc\xa3\n", "",
        {{true, 1, 1, "\xe1\xba\xad (U+1EAD) has no form"},
         {true, 1, 7, "\xe1\xba\xad (U+1EAD) has no form"}}}, {}},
      {{"a composed letter code page 437 lacks is substituted at its first part",
        "xa\xcc\xa8\n", "xa\r\n", {{false, 1, 2, "\xc4\x85 (U+0105) becomes a"},
                                    {false, 1, 1, last1}}}, substitute},
      {{"a mark with nothing to join stays an error", "\xcc\x81x\n", "",
        {{true, 1, 1, "(U+0301) has no form"}}}, {}},
      {{"CRs doubled before an LF are one line end, told once",
        "a\r\r\nb\r\r\r\nc\rd\n", "a\r\nb\r\nc\r\nd\r\n",
        {{false, 1, 2, "CRs doubled in front of an LF"},
         {false, 1, 1, "the last entry, 1, has only 4 of its 8 lines"}}}, {}},
      {{"code page 437: CRs doubled, a byte order mark, the end mark padded",
        "\xEF\xBB\xBF\xc9\xcd\r\r\nx\r\n\x1a\x1a\x1a", "\xc9\xcd\r\nx\r\n",
        {{false, 1, 1, "a UTF-8 byte order mark, which is no text of a list read as code page 437"},
         {false, 1, 3, "CRs doubled"}, {false, 1, 1, "has only 2 of its 8 lines"}}}, cp437},
      {{"code page 437: a Ctrl-Z with text behind it is no padding", "ab\x1a\x1a" "c\x1a",
        "ab\r\n", {{false, 1, 3, "the 3 bytes behind it"}, {false, 1, 1, last1}}}, cp437},
      {{"NULs and Ctrl-Zs behind the end mark are its padding", std::string("ab\x1a\0\0\x1a", 6),
        "ab\r\n", {{false, 1, 1, last1}}}, cp437},
      {{"Windows-1252: bytes behind the end mark are not read", "ab\r\n\x1a\x81\x81",
        "ab\r\n", {{false, 2, 1, "the 2 bytes behind it"}, {false, 1, 1, last1}}}, windows},
      {{"UTF-16: the end mark is a unit, and what is behind it is left out",
        std::string("\xFF\xFE" "a\0\x1a\0\x1a" "b\0\xD8", 10), "a\r\n",
        {{false, 1, 2, "the 4 bytes behind it"}, {false, 1, 1, last1}}}, {}},
      {{"Windows-1252: a byte order mark left out, doubled CRs, padding",
        "\xEF\xBB\xBF" "caf\xe9\r\r\n\x1a\x1a", "caf\x82\r\n",
        {{false, 1, 1, "read as Windows-1252: it is left out"}, {false, 1, 5, "CRs doubled"},
         {false, 1, 1, last1}}}, windows},
      {{"UTF-16: doubled CRs, padding, a column in characters",
        std::string("\xFF\xFE" "\xE9\0\r\0\r\0\n\0\x1a\0", 12), "\x82\r\n",
        {{false, 1, 2, "CRs doubled"}, {false, 1, 1, last1}}}, {}},
      {{"UTF-8: padding after the last line", "a\n\x1a\x1a\x1a\x1a", "a\r\n",
        {{false, 1, 1, last1}}}, {}},
      {{"a glyph is its control byte, warned of once with its entries, after the rest",
        "\xe2\x80\xa2" "a\xe2\x80\xa2\n2\n3\n4\n5\n6\n7\n8\n\xe2\x80\xa2\n",
        "\x07" "a\x07\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n\x07\r\n",
        {{false, 9, 1, "the last entry, 2, has only 1"},
         {false, 1, 1, "entry 1, name: \xe2\x80\xa2 (U+2022) stands for byte 07h, BEL, which "
                       "rings the bell, on an MS-DOS screen and on a terminal: it is written "
                       "as that byte; 3 times, in entries 1 and 2 (reported once); with "
                       "--substitute it becomes \xe2\x88\x99"}}}, {}},
      {{"a glyph's look-alike, asked for", "\xe2\x86\x94\xe2\x99\xa5\n", "<->\x03\r\n",
        {{false, 1, 1, "(U+2194) becomes <->, which code page 437 has, in place of byte 1Dh"},
         {false, 1, 1, last1}, {false, 1, 4, "(U+2665) stands for byte 03h, a control byte"}}},
       substitute},
      {{"the glyphs of LF and CR are refused, naming a look-alike where there is one",
        "a\xe2\x97\x99\n\xe2\x86\x92\n", "",
        {{true, 1, 2, "an LF, which editors and the import take as a line end"},
         {true, 2, 1, "a Ctrl-Z, which would end the list here (given as \xe2\x86\x92 (U+2192)); "
                      "with --substitute it becomes ->"}}}, {}},
      {{"a glyph in a failed import is not said to be written", "\xe2\x80\xa2\xe2\x82\xac\n",
        "", {{true, 1, 4, "has no form"}}}, {}},
  };
  // A wanted list in these cases is in code page 437, while the words of the messages are UTF-8.
  // The same letter can therefore appear as different bytes within one case.
  for (const Case& c : cases) Expect(c.c, ImportText(c.c.input, c.how));
}

// A glyph that turns into a control byte is reported once for the whole input, not once for each
// place, so a decorated list does not bury its other messages.
TEST(ImportText, NamesTenEntriesOfAGlyphAndCountsTheRest) {
  std::string input;
  // Twelve entries of exactly eight lines, so there is no warning about a short last entry, and
  // the glyph's message is the only one.
  for (int entry = 0; entry < 12; ++entry) input += "\xe2\x99\xa5\n2\n3\n4\n5\n6\n7\n8\n";
  ImportResult got = ImportText(input);
  ASSERT_EQ(got.messages.size(), 1u);
  // The heart stands once in each entry: 12 times, of which the first ten entries are named and
  // the other 2 only counted.
  EXPECT_NE(got.messages[0].text.find("12 times, in entries 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 "
                                      "more (reported once)"),
            std::string::npos)
      << got.messages[0].text;
  // The kind lets a caller know the message without searching its text.
  EXPECT_EQ(got.messages[0].kind, ImportKind::kControlGlyph);
}

// The example list with a blank line after each entry, where a field of
// the second is empty: paragraphs would split that board in two, so they
// are refused and the list reads whole as entries of eight.
TEST(ImportText, ReadsEntriesOfEightWithBlankLinesBetween) {
  // Reads each run of lines between blank ones as an entry, which is the wrong way for the list
  // below.
  const TextImport paragraphs{.paragraphs = true};
  // Reads eight lines to an entry and skips the blank lines in front of it, so a blank line within
  // the eight stays an empty field.
  const TextImport between{.blank_between = true};
  const std::string typed =
      "The Lighthouse BBS\n(503) 555-0142\nPortland, OR\n(503) 555-0143\n14400\nFishing\n"
      "Sysop\nFidoNet\n\nCornfield Exchange\n(515) 555-0198\nAmes, IA\n\n9600\nAgriculture\n"
      "Sysop: Dale\nNights\n\nMidnight Oil\n(216) 555-0177\n";
  ImportResult refused = ImportText(typed, paragraphs);
  ASSERT_TRUE(refused.failed);
  // One message, although paragraphs would go wrong at other places too. This check and the one
  // above it must stop the test here, since the next line takes the first message by reference.
  ASSERT_EQ(refused.messages.size(), 1u);
  const ImportMessage& why = refused.messages[0];
  EXPECT_EQ(why.kind, ImportKind::kBlankBetween);
  EXPECT_EQ(why.at.line, 13u);
  EXPECT_EQ(why.entry, 2u);
  // The option to use instead is given apart from the text as well, so a caller can offer it
  // without parsing words.
  EXPECT_EQ(why.options, std::vector<std::string>{"--blank-between"});
  EXPECT_NE(why.text.find("line 13 is blank inside entry 2"), std::string::npos) << why.text;

  ImportResult whole = ImportText(typed, between);
  EXPECT_FALSE(whole.failed);
  EXPECT_EQ(whole.list, Lines({"The Lighthouse BBS", "(503) 555-0142", "Portland, OR",
                               "(503) 555-0143", "14400", "Fishing", "Sysop", "FidoNet"}) +
                            Lines({"Cornfield Exchange", "(515) 555-0198", "Ames, IA", "",
                                   "9600", "Agriculture", "Sysop: Dale", "Nights"}) +
                            "Midnight Oil\r\n(216) 555-0177\r\n");

  // Read as lines, the warning names the way that keeps the list whole.
  ImportResult lines = ImportText(typed);
  // Guards the two checks below, which index the first message.
  ASSERT_FALSE(lines.messages.empty());
  EXPECT_EQ(lines.messages[0].kind, ImportKind::kBlankLineGroups);
  EXPECT_EQ(lines.messages[0].options, std::vector<std::string>{"--blank-between"});

  const std::vector<std::pair<ImportCase, TextImport>> cases = {
      {{"blank lines before, between and after the entries; a short last entry",
        "\n \na\nb\nc\n\nd\ne\nf\ng\n\n\n\t\nx\n\n", Lines({"a", "b", "c", "", "d", "e", "f", "g"}) + "x\r\n",
        {{false, 14, 1, "the last entry, 2, has only 1 of its 8 lines"}}}, between},
      {{"a ninth line where a blank one was due", kEight + "i\n", "",
        {{true, 9, 1, "entry 1 has a ninth line here: an entry holds 8, and with --blank-between"}}},
       between},
      {{"paragraphs that no blank line could join are read as such",
        "a\nb\nc\n\nd\ne\nf\n", Lines({"a", "b", "c"}) + Lines({"d", "e", "f"}),
        {{false, 4, 1, "line 4 is blank, and ends entry 1 of 3 lines; entry 2, of the 3 lines "
                       "after it, would fit in the same entry with it"}}}, paragraphs},
      {{"entries apart by one blank line, too long to be one entry, are not told",
        "a\nb\nc\nd\ne\nf\ng\nh\n\nx\ny\n", kEight + Lines({"x", "y"}), {}}, paragraphs},
  };
  for (const auto& [c, how] : cases) Expect(c, ImportText(c.input, how));
}

TEST(ImportText, TellsAnInputWithoutText) {
  // Each input has nothing to import in another way: no bytes, blank lines, only spaces and a tab,
  // a byte order mark alone, or end marks alone.
  for (const char* empty : {"", "\n\n", " \t\r\n", "\xEF\xBB\xBF", "\x1a\x1a"}) {
    EXPECT_TRUE(ImportText(empty).no_text) << empty;
  }
  // One visible character is enough, even with blank lines around it.
  EXPECT_FALSE(ImportText("\n.\n").no_text);
}

TEST(ImportText, RefusesA513thEntry) {
  std::string input;
  // 4096 lines, or 512 entries of eight, the most an import takes by default. The next line is
  // therefore number 4097 and would begin entry 513.
  for (int i = 0; i < 512 * 8; ++i) input += "x\n";
  // Shows that the limit itself is still allowed, so the failure below comes from the one line
  // added.
  EXPECT_FALSE(ImportText(input).failed);
  ImportResult got = ImportText(input + "one more\n");
  ASSERT_TRUE(got.failed);
  EXPECT_EQ(got.messages.at(0).at.line, 4097u);
  // The line too many holds text here, so the advice to delete blank lines would be wrong and must
  // not appear.
  EXPECT_EQ(got.messages.at(0).text.find("blank"), std::string::npos);
  EXPECT_TRUE(got.list.empty());
  // Blank lines at the end that make one more entry are told to go.
  got = ImportText(input + "\n \n");
  ASSERT_TRUE(got.failed);
  EXPECT_NE(got.messages.at(0).text.find("the lines from here to the end are blank: delete them"),
            std::string::npos);
}

TEST(ImportText, TakesMoreEntriesForAListInParts) {
  std::string input;
  // 4104 lines, one whole entry past the default limit.
  for (int i = 0; i < 513 * 8; ++i) input += "x\n";
  // any_count lifts the limit, and entries gives the number read, so that a caller can divide the
  // list into parts.
  ImportResult got = ImportText(input, {.any_count = true});
  EXPECT_FALSE(got.failed);
  EXPECT_EQ(got.entries, 513u);
  std::string json = "[{}";
  // The string starts with one entry, so the loop adds 599 to make 600. An empty object is a whole
  // entry of eight blank lines.
  for (int i = 1; i < 600; ++i) json += ",{}";
  EXPECT_EQ(ImportJson(json + "]", {.any_count = true}).entries, 600u);
}

TEST(ImportText, ShowsAHundredErrorsAndCountsTheRest) {
  std::string input;
  // One byte that is not UTF-8 on each of 150 lines gives 150 errors.
  for (int i = 0; i < 150; ++i) input += "\xff\n";
  ImportResult got = ImportText(input);
  // 100 errors are kept and one closing message counts the other 50, so a file in the wrong
  // encoding cannot flood the output.
  ASSERT_EQ(got.messages.size(), 101u);
  EXPECT_EQ(got.messages.back().text, "50 more errors not shown");
}

TEST(ImportJson, ReadsWhatTheDumpWrites) {
  const std::vector<ImportCase> cases = {
      {"the dump's own form",
       "[\n  {\"name\": \"Alpha\", \"line2\": \"2\", \"line3\": \"3\", \"line4\": \"4\", "
       "\"line5\": \"5\", \"line6\": \"6\", \"line7\": \"7\", \"line8\": \"8\", \"value\": 0}\n]\n",
       "Alpha\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n", {}},
      {"missing keys are empty lines, in any order",
       R"([{"line3": "c", "name": "a"}, {}])", Lines({"a", "", "c"}) + Lines({}), {}},
      {"escapes and code page 437", R"([{"name": "\u2554\u2550\u2557 Caf\u00e9", "line2": "t\tb\nc"}])",
       Lines({"\xc9\xcd\xbb Caf\x82", "t\tb\nc"}), {}},
      {"a byte order mark", "\xEF\xBB\xBF[{\"name\": \"a\"}]", Lines({"a"}), {}},
      {"a second byte order mark is no JSON", "\xEF\xBB\xBF\xEF\xBB\xBF[]", "",
       {{true, 1, 1, "a second byte order mark"}}},
      {"UTF-16 without its mark is named", std::string("[\0{\0}\0]\0", 8), "",
       {{true, 1, 1, "the JSON is UTF-16 without a byte order mark, a NUL beside each letter "
                     "(little-endian): save it as UTF-8, or as UTF-16 with its mark"}}},
      {"a value other than 0", "[{\"name\": \"a\",\n \"value\": 7}]", Lines({"a"}),
       {{false, 2, 2, "entry 1: value is 7, which a list cannot carry"}}},
      {"a text longer than its field", R"([{"line5": "12345678"}])", Lines({"", "", "", "", "12345678"}),
       {{false, 1, 20, "entry 1, line5: 8 characters, and the field holds 7"}}},
      {"no entries", "[]", "", {{false, 1, 1, "no entries"}}},
      {"not JSON", "[{\"name\": \"a\",]", "", {{true, 1, 15, "not valid JSON: syntax error"}}},
      {"not UTF-8", "[{\"name\": \"\xff\"}]", "", {{true, 1, 12, "not valid JSON"}}},
      {"empty input", "", "", {{true, 1, 1, "not valid JSON"}}},
      {"not an array", R"({"name": "a"})", "", {{true, 1, 1, "the JSON is an object"}}},
      {"an entry that is not an object", R"([{"name": "a"}, "b"])", "",
       {{true, 1, 17, "entry 2 is a string, not an object"}}},
      {"an unknown key", "[\n {\"name\": \"a\", \"phone\": \"1\"}]", "",
       {{true, 2, 16, "entry 1: unknown key \"phone\""}}},
      {"a key twice", R"([{"name": "a", "name": "b"}])", "",
       {{true, 1, 16, "entry 1: \"name\" is given twice"}}},
      {"a number for a text, as scripts write a modem's speed, is its text",
       "[{\"line5\": 14400, \"line6\": -2.50e1}]", Lines({"", "", "", "", "14400", "-2.50e1"}),
       {{false, 1, 12, "entry 1: line5 is the number 14400, not a string: it is written as that "
                       "text"},
        {false, 1, 28, "entry 1: line6 is the number -2.50e1"}}},
      {"null is an empty field", "[{\"name\": \"a\", \"line2\": null, \"value\": null}]",
       Lines({"a"}),
       {{false, 1, 25, "entry 1: line2 is null, taken as an empty field"},
        {false, 1, 40, "entry 1: value is null, taken as 0"}}},
      {"a text that is not a string, a number or null", R"([{"name": true}])", "",
       {{true, 1, 3, "entry 1: name must be a string, not true or false"}}},
      {"a text that is an array", R"([{"line2": ["a"]}])", "",
       {{true, 1, 3, "entry 1: line2 must be a string, not an array"}}},
      {"a value that is not a whole number", R"([{"value": "0"}, {"value": 1.5}])", "",
       {{true, 1, 3, "entry 1: value must be a number"}}},
      {"the largest value", R"([{"value": 65535}])", Lines({""}),
       {{false, 1, 3, "entry 1: value is 65535, which a list cannot carry"}}},
      {"a value out of range", R"([{"value": 65536}])", "",
       {{true, 1, 3, "value must be a whole number from 0 to 65535, not 65536"}}},
      {"a value with a fraction", R"([{"value": 1.5}])", "",
       {{true, 1, 3, "value must be a whole number from 0 to 65535, not 1.5"}}},
      {"a whole value written with a fraction", R"([{"value": 0.0}])", Lines({""}), {}},
      {"a CR in a text", R"([{"name": "a\rb"}])", "",
       {{true, 1, 13, "entry 1, name: a CR, which would end the line"}}},
      {"a Ctrl-Z in a text", R"([{"line8": "\u001a"}])", "",
       {{true, 1, 13, "entry 1, line8: a Ctrl-Z"}}},
      {"no code page 437 form", R"([{"name": "\u20ac"}])", "",
       {{true, 1, 12, "(U+20AC) has no form in code page 437"}}},
      {"each character at its own place, past escapes",
       R"([{"name": "a\"\u00e9\u20ac \ud83d\ude00"}])", "",
       {{true, 1, 21, "(U+20AC) has no form"}, {true, 1, 28, "(U+1F600) has no form"}}},
  };
  // The default options apply, so a character without a form in code page 437 is an error here and
  // no substitute is written.
  for (const ImportCase& c : cases) Expect(c, ImportJson(c.input));
}

TEST(ImportJson, RefusesA513thEntry) {
  std::string input = "[{}";
  // Adds 511 entries to the first one, for exactly 512. The array is left open so that both calls
  // below can close it in their own way.
  for (int i = 1; i < 512; ++i) input += ",{}";
  // 512 entries must pass, or the failure of the longer array would prove nothing about the limit.
  EXPECT_FALSE(ImportJson(input + "]").failed);
  ImportResult got = ImportJson(input + ",{}]");
  ASSERT_TRUE(got.failed);
  // The message names the first entry past the limit, since all of the JSON may stand on a single
  // line, where a line number tells little.
  EXPECT_NE(got.messages.at(0).text.find("entry 513"), std::string::npos);
}

}  // namespace
