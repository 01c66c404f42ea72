// Feeds arbitrary bytes to the text import's other forms, each held to a
// rule of its own:
// - paragraphs: refused, or a list that converts to one entry for each
//   paragraph of lines between blank ones, its fields the paragraph's lines;
// - blank lines between entries: refused, or a list that converts to one
//   entry for each eight lines, blank ones too, the blank lines behind each
//   eighth skipped;
// - code page 437: refused only for a 513th entry, and otherwise the input
//   itself, a UTF-8 byte order mark and all from the first Ctrl-Z on left
//   out, with its line ends made CR LF;
// - Windows-1252, Latin-1 and code page 850: the same as the UTF-8 import of
//   the text each stands for (code page 850 by Python's codec), a UTF-8
//   byte order mark in front and all from the first Ctrl-Z on left out;
// - UTF-16: the bytes, when they are UTF-8, encoded in both byte orders
//   with a byte order mark give what the UTF-8 import gives;
// - substitutes: a list made without them is made the same with them, but
//   where a glyph of a control byte has a printable look-alike, and with
//   them no character is refused that has a substitute.
#include <cstdint>
#include <string>
#include <vector>

#include "charset/substitutes.h"
#include "charset/utf8.h"
#include "charset/windows1252.h"
#include "companions/list_builder.h"
#include "companions/text_decoding.h"
#include "companions/text_import.h"
#include "tests/fuzz/import_invariants.h"
#include "tests/fuzz/require.h"

namespace {

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == line.npos; }

void Paragraphs(const std::string& input) {
  if (HasUtf16Mark(input)) return;
  TextImport how;
  how.paragraphs = true;
  ImportResult result = ImportText(input, how);
  if (RequireMessagesAgree(result)) return;
  std::string text = TextOf(input);
  std::vector<std::string> texts;
  std::size_t in_entry = 0;
  for (const std::string& line : Lines(text)) {
    if (IsBlank(line)) {
      for (; in_entry > 0 && in_entry < 8; ++in_entry) texts.emplace_back();
      in_entry = 0;
      continue;
    }
    Require(in_entry < 8, "accepted: no entry of more than eight lines");
    texts.push_back(line);
    ++in_entry;
  }
  for (; in_entry > 0 && in_entry < 8; ++in_entry) texts.emplace_back();
  RequireConvertsTo(result.list, texts);
}

void BlankBetween(const std::string& input) {
  if (HasUtf16Mark(input)) return;
  TextImport how;
  how.blank_between = true;
  ImportResult result = ImportText(input, how);
  if (RequireMessagesAgree(result)) return;
  std::vector<std::string> lines = Lines(TextOf(input));
  while (!lines.empty() && IsBlank(lines.back())) lines.pop_back();
  std::vector<std::string> texts;
  std::size_t in_entry = 0;
  for (const std::string& line : lines) {
    if (in_entry == 8) {
      Require(IsBlank(line), "between entries: a blank line behind each eighth");
      in_entry = 0;
      continue;
    }
    if (in_entry == 0 && IsBlank(line)) continue;
    texts.push_back(line);
    ++in_entry;
  }
  for (; in_entry > 0 && in_entry < 8; ++in_entry) texts.emplace_back();
  RequireConvertsTo(result.list, texts);
}

void CodePage437(const std::string& input) {
  if (HasUtf16Mark(input)) return;
  TextImport how;
  how.encoding = TextEncoding::kCp437;
  ImportResult result = ImportText(input, how);
  std::string text = TextOf(input);
  bool refused = RequireMessagesAgree(result);
  std::vector<std::string> lines = Lines(text);
  Require(refused == (lines.size() > 8 * 512),
          "code page 437: refused for a 513th entry, and only then");
  if (refused) return;
  std::string mended;
  for (const std::string& line : lines) mended += line + "\r\n";
  Require(result.list == mended, "code page 437: the input with CR LF line ends");
}

void SingleBytes(const std::string& input, TextEncoding encoding) {
  if (HasUtf16Mark(input)) return;
  TextImport how;
  how.encoding = encoding;
  // A UTF-8 byte order mark in front is left out, as in any encoding.
  std::string bytes = TextOf(input);
  std::string utf8;
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    std::optional<char32_t> code = encoding == TextEncoding::kCp850 && byte >= 0x80
                                       ? kPythonCp850UpperHalf[byte - 0x80]
                                       : Windows1252ToUnicode(byte);
    if (!code) {
      Require(ImportText(input, how).failed, "Windows-1252: a byte of no character is refused");
      return;
    }
    AppendUtf8(*code, utf8);
  }
  ImportResult read = ImportText(input, how);
  ImportResult direct = ImportText(utf8);
  if (RefusedAsUtf16(direct)) return;  // its bytes, not its text
  Require(read.failed == direct.failed && read.list == direct.list,
          "a single-byte encoding: as the UTF-8 import of the text it stands for");
}

void Utf16(const std::string& input) {
  // Only UTF-8 that holds no mark of its own has a UTF-16 form to compare.
  std::u32string codes;
  for (std::size_t i = 0; i < input.size();) {
    Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(input.data()) + i,
                            input.size() - i);
    if (c.kind != Utf8Char::kValid) return;
    codes += c.code;
    i += c.length;
  }
  if (input.rfind("\xEF\xBB\xBF", 0) == 0) return;
  ImportResult direct = ImportText(input);
  if (RefusedAsUtf16(direct)) return;  // its bytes, not its text
  for (bool big_endian : {false, true}) {
    std::string utf16 = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    auto put = [&](char32_t unit) {
      char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      utf16 += big_endian ? high : low;
      utf16 += big_endian ? low : high;
    };
    for (char32_t code : codes) {
      if (code >= 0x10000) {
        put(0xD800 + ((code - 0x10000) >> 10));
        put(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        put(code);
      }
    }
    ImportResult decoded = ImportText(utf16);
    Require(decoded.failed == direct.failed && decoded.list == direct.list,
            "UTF-16: as the UTF-8 import of the same text");
  }
}

// Whether the text of `input`, UTF-8 or UTF-16 by its mark, holds a glyph
// of a control byte that has a printable look-alike.
bool HoldsLookAlike(const std::string& input) {
  ListBuilder builder;
  DecodedText decoded;
  if (!DecodeText(input, TextEncoding::kUtf8, builder, decoded)) return false;
  std::string_view text = decoded.text;
  for (std::size_t i = 0; i < text.size();) {
    Utf8Char c =
        DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()) + i, text.size() - i);
    if (c.kind == Utf8Char::kValid && GlyphSubstituteFor(c.code)) return true;
    i += c.kind == Utf8Char::kValid ? c.length : 1;
  }
  return false;
}

void Substitutes(const std::string& input) {
  TextImport how;
  how.substitute = true;
  ImportResult plain = ImportText(input);
  ImportResult substituted = ImportText(input, how);
  RequireMessagesAgree(substituted);
  if (!plain.failed) {
    Require(!substituted.failed, "substitutes: a list made without them is made with them");
    Require(substituted.list == plain.list || HoldsLookAlike(input),
            "substitutes: the same list, but for the look-alikes of glyphs");
  }
  for (const ImportMessage& message : substituted.messages) {
    Require(!message.error || message.text.find("--substitute") == std::string::npos,
            "substitutes: asked for, none is offered as an error");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  Paragraphs(input);
  BlankBetween(input);
  CodePage437(input);
  SingleBytes(input, TextEncoding::kWindows1252);
  SingleBytes(input, TextEncoding::kLatin1);
  SingleBytes(input, TextEncoding::kCp850);
  Utf16(input);
  Substitutes(input);
  return 0;
}
