// Feeds Unicode text to the text import and holds what it makes to
// Python's codecs and unicodedata (tests/fuzz/oracle_tables.h):
// - a text and the text with each character replaced by Python's canonical
//   decomposition of it compose alike, so the import makes the same list
//   of both, or refuses both;
// - a text that composing leaves as it is, imported with --substitute,
//   holds each character as Python's codec cp437 encodes it (the glyphs of
//   the control bytes taken from the project), and each character that
//   code page 437 lacks, or glyph that has a printable look-alike, as the
//   substitute its warning names, encoded the same way, in the order of the
//   characters.
// Bytes that are not UTF-8 are taken as pairs, each choosing a character
// from ranges where letters, accents apart and composed, and symbols lie.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "charset/substitutes.h"
#include "charset/utf8.h"
#include "companions/list_builder.h"
#include "companions/text_import.h"
#include "tests/fuzz/import_invariants.h"
#include "tests/fuzz/oracle_tables.h"
#include "tests/fuzz/require.h"

namespace {

std::vector<char32_t> CodesOf(const std::string& utf8) {
  std::vector<char32_t> codes;
  for (std::size_t i = 0; i < utf8.size();) {
    Utf8Char c =
        DecodeUtf8(reinterpret_cast<const std::uint8_t*>(utf8.data()) + i, utf8.size() - i);
    codes.push_back(c.code);
    i += c.length;
  }
  return codes;
}

bool IsUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    Utf8Char c =
        DecodeUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()) + i, bytes.size() - i);
    if (c.kind != Utf8Char::kValid) return false;
    i += c.length;
  }
  return true;
}

// A text from any bytes: UTF-8 as it is, other bytes two at a time.
std::string TextFrom(const std::string& bytes) {
  if (IsUtf8(bytes)) return bytes;
  struct Range {
    char32_t first;
    char32_t size;
  };
  static constexpr Range kRanges[] = {
      {0x20, 0x5F},     // ASCII
      {0xA0, 0xE0},     // Latin-1 and Latin Extended-A
      {0x300, 0x70},    // combining marks
      {0x370, 0x90},    // Greek
      {0x1E00, 0x100},  // Latin Extended Additional
      {0x2000, 0x300},  // punctuation, arrows, mathematics
      {0x1100, 0x100},  // Hangul letters
      {0xFF00, 0xF0},   // fullwidth forms
  };
  std::string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto high = static_cast<std::uint8_t>(bytes[i]), low = static_cast<std::uint8_t>(bytes[i + 1]);
    if (high == 0 && low < 16) {
      text += '\n';
      continue;
    }
    const Range& range = kRanges[high >> 5];
    AppendUtf8(range.first + (((high & 31u) << 8 | low) % range.size), text);
  }
  return text;
}

// `text` with each character as Python decomposes it.
std::string Decomposed(const std::string& text) {
  std::string out;
  for (char32_t code : CodesOf(text)) {
    auto end = kPythonNfd + kPythonNfdCount;
    auto found = std::lower_bound(kPythonNfd, end, code,
                                  [](const PythonNfd& d, char32_t x) { return d.code < x; });
    if (found == end || found->code != code) {
      AppendUtf8(code, out);
      continue;
    }
    for (std::size_t i = 0; i < found->length; ++i) {
      AppendUtf8(kPythonNfdParts[found->start + i], out);
    }
  }
  return out;
}

// The byte of code page 437 for `code` by Python's codec, or the glyph of a
// control byte by the project's table.
std::optional<std::uint8_t> PythonCp437(char32_t code) {
  if (code < 0x80) return static_cast<std::uint8_t>(code);
  for (std::size_t i = 0; i < 128; ++i) {
    if (kPythonCp437UpperHalf[i] == code) return static_cast<std::uint8_t>(0x80 + i);
  }
  for (unsigned byte = 1; byte < 0x80; ++byte) {
    if ((byte < 0x20 || byte == 0x7F) && Cp437GlyphOf(static_cast<std::uint8_t>(byte)) == code) {
      return static_cast<std::uint8_t>(byte);
    }
  }
  return std::nullopt;
}

void ComposesAlike(const std::string& text) {
  std::string decomposed = Decomposed(text);
  for (bool substitute : {false, true}) {
    TextImport how;
    how.substitute = substitute;
    ImportResult plain = ImportText(text, how), apart = ImportText(decomposed, how);
    if (RefusedAsUtf16(plain) || RefusedAsUtf16(apart)) return;
    Require(plain.failed == apart.failed && plain.list == apart.list,
            "a text and its decomposition make the same list");
  }
}

void HoldsToPythonsCodec(const std::string& text) {
  if (!ComposesToItself(text)) return;
  TextImport how;
  how.substitute = true;
  ImportResult result = ImportText(text, how);
  if (RequireMessagesAgree(result)) {
    bool lacking = false;
    for (char32_t code : CodesOf(text)) {
      std::optional<std::uint8_t> byte = PythonCp437(code);
      lacking = lacking || !byte || *byte == 0x0D || *byte == 0x1A ||
                (*byte == 0x0A && code >= 0x80);
    }
    Require(lacking || Lines(TextOf(text)).size() > 8 * 512 || RefusedAsUtf16(result),
            "refused only for a character without a form, a CR, a Ctrl-Z, the glyph of LF, "
            "a 513th entry or UTF-16 without its mark");
    return;
  }
  if (result.messages.size() >= ListBuilder::kShownMessages) return;
  std::vector<const ImportMessage*> substituted;
  for (const ImportMessage& message : result.messages) {
    if (message.kind == ImportKind::kSubstituted) substituted.push_back(&message);
  }
  std::size_t next = 0;
  std::string wanted;
  std::uint64_t number = 0;
  for (const std::string& line : Lines(TextOf(text))) {
    ++number;
    for (char32_t code : CodesOf(line)) {
      std::optional<std::uint8_t> byte = PythonCp437(code);
      if (byte && !(code >= 0x80 && GlyphSubstituteFor(code))) {
        wanted += static_cast<char>(*byte);
        continue;
      }
      Require(next < substituted.size() && substituted[next]->character == code &&
                  substituted[next]->at.line == number,
              "a character code page 437 lacks is named by a warning, in order");
      for (char32_t part : CodesOf(substituted[next++]->substitute)) {
        std::optional<std::uint8_t> byte = PythonCp437(part);
        Require(byte.has_value(), "a substitute is text code page 437 has");
        wanted += static_cast<char>(*byte);
      }
    }
    wanted += "\r\n";
  }
  Require(next == substituted.size(), "no warning of a substitute for nothing");
  Require(result.list == wanted, "the list holds what Python's codec makes of the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = TextFrom(std::string(reinterpret_cast<const char*>(data), size));
  ComposesAlike(text);
  HoldsToPythonsCodec(text);
  return 0;
}
