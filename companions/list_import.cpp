#include "companions/list_import.h"

#include <algorithm>
#include <array>
#include <utility>

#include "charset/cp437.h"
#include "charset/cp850.h"
#include "charset/eight_bit_evidence.h"
#include "charset/shown_text.h"
#include "charset/substitutes.h"
#include "charset/utf16.h"
#include "charset/utf8.h"
#include "charset/windows1252.h"
#include "common/hex.h"
#include "companions/blank_line_shape.h"
#include "companions/messages.h"
#include "list/list_bytes.h"
#include "list/list_entry.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string Hex(std::uint8_t byte) {
  std::string hex;
  AppendHex(hex, byte, 2);
  return hex;
}

// Whether the CR at `at` of `text` begins a run of CRs with an LF behind
// it; `lf` is then the LF's place.
bool CrRunBeforeLf(std::string_view text, std::size_t at, std::size_t& lf) {
  lf = text.find_first_not_of('\r', at);
  return lf != text.npos && text[lf] == '\n';
}

// Calls `line(text, number, cr_run)` for each line of `text`, ended by LF,
// CR LF or CR, or by several CRs in front of an LF (then `cr_run`); a line
// end at the very end starts no other line. `line` returns false to stop.
template <class Line>
void ForEachLine(std::string_view text, Line&& line) {
  std::uint64_t number = 1;
  std::size_t lone_crs_until = 0;  // the CRs before it have no LF behind them
  for (std::size_t start = 0; start < text.size(); ++number) {
    std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::size_t next = end + 1;
    bool cr_run = false;
    if (end < text.size() && text[end] == '\r' && end >= lone_crs_until) {
      std::size_t lf;
      if (CrRunBeforeLf(text, end, lf)) {
        cr_run = lf - end > 1;
        next = lf + 1;
      } else {
        lone_crs_until = lf;  // each of these CRs ends a line of its own
      }
    }
    if (!line(text.substr(start, end - start), number, cr_run)) return;
    start = next;
  }
}

// The line and column of byte `offset` of `text`, lines ended as
// ForEachLine ends them; columns count UTF-8 characters, or with `bytes`
// bytes.
InputPosition PositionIn(std::string_view text, std::size_t offset, bool bytes = false) {
  InputPosition at{1, 1};
  offset = std::min(offset, text.size());
  for (std::size_t i = 0; i < offset;) {
    if (text[i] == '\r') {
      std::size_t lf;
      if (CrRunBeforeLf(text, i, lf)) {
        if (offset <= lf) break;  // in the line end
        i = lf + 1;
        ++at.line;
      } else {
        std::size_t ends = std::min(lf == text.npos ? text.size() : lf, offset) - i;
        at.line += ends;
        i += ends;
      }
      at.column = 1;
      continue;
    }
    if (text[i] == '\n') {
      ++at.line;
      at.column = 1;
    } else if (bytes || (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) {
      ++at.column;
    }
    ++i;
  }
  return at;
}

// The error for a UTF-16 text that stops at byte `fault` of `bytes` (its
// mark left out), `decoded` being what came before.
ImportMessage Utf16Fault(std::string_view bytes, std::size_t fault, std::string_view decoded) {
  ImportMessage message;
  message.error = true;
  message.kind = ImportKind::kNotUtf16;
  message.at = PositionIn(decoded, decoded.size());
  message.text = bytes.size() - fault == 1
                     ? "an odd byte at the end, which UTF-16 has no use for"
                     : "a surrogate without its pair, which is not UTF-16";
  return message;
}

// How an encoding is named in the import's words.
const char* Described(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8: return "UTF-8";
    case TextEncoding::kCp437: return "code page 437";
    case TextEncoding::kCp850: return "code page 850";
    case TextEncoding::kWindows1252: return "Windows-1252";
    case TextEncoding::kLatin1: return "Latin-1";
    case TextEncoding::kUtf16Le: return "UTF-16, little-endian";
    case TextEncoding::kUtf16Be: return "UTF-16, big-endian";
  }
  return "";
}

// Decodes `input` in a single-byte encoding other than code page 437 into
// `decoded`; false, having said why, for a byte of no character.
bool ReadSingleBytes(std::string_view input, TextEncoding encoding, ListBuilder& builder,
                     DecodedText& decoded) {
  bool latin1_told = false;
  for (std::size_t i = 0; i < input.size(); ++i) {
    auto byte = static_cast<std::uint8_t>(input[i]);
    if (encoding == TextEncoding::kCp850) {
      AppendUtf8(Cp850ToUnicode(byte), decoded.storage);
      continue;
    }
    std::optional<char32_t> code = Windows1252ToUnicode(byte);
    bool latin1 = encoding == TextEncoding::kLatin1;
    if (!code) {
      builder.Fail(ImportKind::kNotWindows1252, PositionIn(input, i, true),
                   "byte " + Hex(byte) + " stands for no character in Windows-1252" +
                       (latin1 ? ", which text named Latin-1 is read as, and for a control "
                                 "character in Latin-1, which no list holds"
                               : ""));
      return false;
    }
    if (latin1 && byte >= 0x80 && byte <= 0x9F && !latin1_told) {
      // Latin-1 has only control characters here, which no text holds:
      // text named Latin-1 that has these bytes is Windows text.
      latin1_told = true;
      ImportMessage message;
      message.kind = ImportKind::kLatin1AsWindows;
      message.at = PositionIn(input, i, true);
      message.character = *code;
      message.options = {"--encoding windows-1252"};
      message.text = "byte " + Hex(byte) + " is a control character in Latin-1 (ISO-8859-1), "
                     "which no text holds; it is read as Windows-1252 reads it, as " +
                     DescribeCharacter(*code) + ", as Windows and browsers read text named "
                     "Latin-1 (reported once)";
      builder.Say(std::move(message));
    }
    AppendUtf8(*code, decoded.storage);
  }
  decoded.text = decoded.storage;
  decoded.characters = true;
  return true;
}

// The error for UTF-16 without a byte order mark, read as something else:
// how to read it as what it is.
ImportMessage Utf16WithoutMark(bool big_endian, const char* what) {
  const char* order = big_endian ? "utf-16be" : "utf-16le";
  ImportMessage message;
  message.error = true;
  message.kind = ImportKind::kUtf16NoMark;
  message.options = {std::string("--encoding ") + order};
  message.text = std::string(what) +
                 " is UTF-16 without a byte order mark, a NUL beside each letter (" +
                 (big_endian ? "big" : "little") + "-endian)";
  return message;
}

// DecodeText on the text before the end mark.
bool ReadEncoded(std::string_view input, TextEncoding encoding, ListBuilder& builder,
                 DecodedText& decoded) {
  std::optional<bool> big_endian = Utf16ByteOrder(input);
  std::size_t mark = big_endian ? 2 : 0;
  if (!big_endian && (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be)) {
    big_endian = encoding == TextEncoding::kUtf16Be;
  }
  if (big_endian) {
    Utf16Text utf16 = DecodeUtf16(input.substr(mark), *big_endian);
    decoded.storage = std::move(utf16.utf8);
    if (utf16.fault) {
      builder.Say(Utf16Fault(input.substr(mark), *utf16.fault, decoded.storage));
      return false;
    }
    decoded.text = decoded.storage;
    if (decoded.text.starts_with(kUtf8Mark)) decoded.text.remove_prefix(kUtf8Mark.size());
    decoded.characters = true;
    return true;
  }
  // NULs are valid UTF-8, and would make a list of them: UTF-16 without its
  // mark is named as such, never taken for an 8-bit text.
  if (encoding == TextEncoding::kUtf8) {
    if (std::optional<bool> order = Utf16ByteOrderByNuls(input)) {
      ImportMessage message = Utf16WithoutMark(*order, "the input");
      message.text += ": import it with " + message.options[0];
      builder.Say(std::move(message));
      return false;
    }
  }
  if (input.starts_with(kUtf8Mark)) {
    input.remove_prefix(kUtf8Mark.size());
    if (encoding != TextEncoding::kUtf8) {
      builder.Warn(ImportKind::kByteOrderMark, {1, 1},
                   std::string("the input begins with a UTF-8 byte order mark, which is no "
                               "text of a list read as ") +
                       Described(encoding) + ": it is left out");
    }
  }
  if (encoding != TextEncoding::kUtf8 && encoding != TextEncoding::kCp437) {
    return ReadSingleBytes(input, encoding, builder, decoded);
  }
  decoded.text = input;
  if (encoding == TextEncoding::kCp437) {
    decoded.cp437 = true;
  } else {
    builder.HintAtEncodingOf(decoded.text);
  }
  return true;
}

// Where the first end mark of `input` stands, a Ctrl-Z (in UTF-16, by its
// byte order mark or as `encoding` asks, a unit of one), and the bytes it
// takes; the input's size for none.
std::pair<std::size_t, std::size_t> EndMarkOf(std::string_view input, TextEncoding encoding) {
  std::optional<bool> big_endian = Utf16ByteOrder(input);
  std::size_t first = big_endian ? 2 : 0;
  if (!big_endian && (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be)) {
    big_endian = encoding == TextEncoding::kUtf16Be;
  }
  if (big_endian) {
    for (std::size_t i = first; i + 1 < input.size(); i += 2) {
      char high = input[*big_endian ? i : i + 1], low = input[*big_endian ? i + 1 : i];
      if (high == 0 && low == static_cast<char>(kEndMark)) return {i, 2};
    }
    return {input.size(), 0};
  }
  return {std::min(input.find(static_cast<char>(kEndMark)), input.size()), 1};
}

}  // namespace

bool DecodeText(std::string_view input, TextEncoding encoding, ListBuilder& builder,
                DecodedText& decoded) {
  // The first Ctrl-Z ends the list for the converter, which never reads a
  // byte behind it. Ctrl-Zs and NULs alone there are the end mark's
  // padding, to the end of a block; anything else is told of and left out.
  auto [mark, mark_size] = EndMarkOf(input, encoding);
  std::string_view behind = input.substr(std::min(mark + mark_size, input.size()));
  bool padding = behind.find_first_not_of(std::string_view("\0\x1a", 2)) == behind.npos;
  if (!ReadEncoded(input.substr(0, mark), encoding, builder, decoded)) return false;
  if (!padding) {
    ImportMessage message;
    message.kind = ImportKind::kAfterEndMark;
    message.at = PositionIn(decoded.text, decoded.text.size(), !decoded.characters);
    message.text = "a Ctrl-Z ends the list here, as the converter reads it: the " +
                   std::to_string(behind.size()) + " bytes behind it, which the converter "
                   "never reads, are left out";
    builder.Say(std::move(message));
  }
  return true;
}

namespace {

// What composes the glyphs of `bytes` of code page 437 as a screen shows
// them, for naming what is written.
std::string GlyphsOf(std::string_view bytes) {
  std::string out;
  for (char c : bytes) AppendUtf8(Cp437GlyphOf(static_cast<std::uint8_t>(c)), out);
  return out;
}

}  // namespace

const char* ImportKindName(ImportKind kind) {
  switch (kind) {
    case ImportKind::kNotUtf8: return "not-utf8";
    case ImportKind::kNotWindows1252: return "not-windows-1252";
    case ImportKind::kNotUtf16: return "not-utf16";
    case ImportKind::kNoForm: return "no-form";
    case ImportKind::kNeedsSubstitute: return "needs-substitute";
    case ImportKind::kUnfitSubstitute: return "unfit-substitute";
    case ImportKind::kCr: return "cr";
    case ImportKind::kEndMark: return "end-mark";
    case ImportKind::kNinthLine: return "ninth-line";
    case ImportKind::kTooMany: return "too-many";
    case ImportKind::kNotJson: return "not-json";
    case ImportKind::kNotDumpJson: return "not-dump-json";
    case ImportKind::kNotCsv: return "not-csv";
    case ImportKind::kLineBreak: return "line-break";
    case ImportKind::kUnknownKey: return "unknown-key";
    case ImportKind::kDuplicateKey: return "duplicate-key";
    case ImportKind::kBadValue: return "bad-value";
    case ImportKind::kBadEdit: return "bad-edit";
    case ImportKind::kNoSuchEntry: return "no-such-entry";
    case ImportKind::kListFull: return "list-full";
    case ImportKind::kWouldEmpty: return "would-empty";
    case ImportKind::kDumpJson: return "dump-json";
    case ImportKind::kCsvHeader: return "csv-header";
    case ImportKind::kCannotRead: return "cannot-read";
    case ImportKind::kTooLarge: return "too-large";
    case ImportKind::kCannotWrite: return "cannot-write";
    case ImportKind::kSubstituted: return "substituted";
    case ImportKind::kLonger: return "longer";
    case ImportKind::kBlankLineGroups: return "blank-line-groups";
    case ImportKind::kParagraphGap: return "paragraph-gap";
    case ImportKind::kEmptyInput: return "empty";
    case ImportKind::kShortLast: return "short-entry";
    case ImportKind::kValueDropped: return "value-dropped";
    case ImportKind::kCrRun: return "cr-run";
    case ImportKind::kByteOrderMark: return "byte-order-mark";
    case ImportKind::kNotShown: return "not-shown";
    case ImportKind::kFromTerminal: return "from-terminal";
    case ImportKind::kLatin1AsWindows: return "latin-1-as-windows-1252";
    case ImportKind::kAfterEndMark: return "after-end-mark";
    case ImportKind::kNumberAsText: return "number-as-text";
    case ImportKind::kNullAsEmpty: return "null-as-empty";
    case ImportKind::kWritten: return "written";
    case ImportKind::kNeedsNoSubstitute: return "needs-no-substitute";
    case ImportKind::kOldPart: return "old-part";
    case ImportKind::kToTerminal: return "to-terminal";
    case ImportKind::kLf: return "lf";
    case ImportKind::kControlGlyph: return "control-glyph";
    case ImportKind::kBlankBetween: return "blank-between";
    case ImportKind::kCsvReading: return "csv-reading";
    case ImportKind::kCsvMaybeHeader: return "csv-maybe-header";
    case ImportKind::kLoneCr: return "lone-cr";
    case ImportKind::kBlankRows: return "blank-rows";
    case ImportKind::kRecordFile: return "record-file";
    case ImportKind::kUtf16NoMark: return "utf16-without-mark";
    case ImportKind::kOutOfMemory: return "out-of-memory";
    case ImportKind::kTailInField: return "tail-in-field";
  }
  return "";
}

ImportMessage MessageAbout(ImportKind kind, InputPosition at, std::size_t entry,
                           std::size_t field, std::string words) {
  ImportMessage message;
  message.kind = kind;
  message.at = at;
  message.entry = entry;
  message.field = field;
  message.text = EntryPlace(entry, FieldLabel(field)) + ": " + words;
  return message;
}

void ListBuilder::Tell(bool error, ImportKind kind, InputPosition at, std::string text) {
  Report(error, [&] {
    ImportMessage message;
    message.kind = kind;
    message.at = at;
    message.text = std::move(text);
    return message;
  });
}

const std::string& ListBuilder::Hint() {
  if (hinted_text_) {
    std::string_view text = *std::exchange(hinted_text_, std::nullopt);
    auto verdict = WeighEightBitText(reinterpret_cast<const std::uint8_t*>(text.data()),
                                     text.size());
    bool windows = verdict == EightBitEvidence::Verdict::kWindows1252;
    if (verdict == EightBitEvidence::Verdict::kCp850) {
      hint_ = "; the list looks like code page 850, as MS-DOS wrote it in western Europe: "
              "import it with --encoding cp850 (or --encoding cp437 for the code page of "
              "the record file, or --encoding windows-1252 for a Windows text)";
      hint_options_ = {"--encoding cp850", "--encoding cp437", "--encoding windows-1252"};
      return hint_;
    }
    hint_ = windows ? "; the list looks like a Windows text: import it with --encoding "
                      "windows-1252 (or --encoding cp437 for one from MS-DOS)"
                    : "; the list looks like code page 437, as MS-DOS wrote it: import it "
                      "with --encoding cp437 (or --encoding windows-1252 for a Windows text)";
    hint_options_ = {"--encoding cp437", "--encoding windows-1252"};
    if (windows) std::swap(hint_options_[0], hint_options_[1]);
  }
  return hint_;
}

// A text being added: where it goes and what was written of it.
struct ListBuilder::Text {
  std::size_t entry;
  std::size_t field;
  const Locator& locate;
  std::size_t characters = 0;  // of code page 437, written
  std::size_t cut_at = 0;      // the offset of the first character past the field
};

bool ListBuilder::Put(char32_t code, std::size_t offset, Text& text) {
  auto fail = [&](ImportKind kind, std::string words, std::string substitute = {},
                  std::vector<std::string> options = {}) {
    Report(true, [&] {
      ImportMessage message =
          MessageAbout(kind, text.locate(offset), text.entry, text.field, std::move(words));
      message.character = code;
      message.substitute = std::move(substitute);
      message.options = std::move(options);
      return message;
    });
    return false;
  };
  std::optional<std::uint8_t> byte = Cp437FromUnicode(code);
  // A glyph that an MS-DOS screen shows for a control byte stands for that
  // byte; a printable look-alike is taken for it only when asked.
  bool glyph = byte && code >= 0x80 && IsControlByte(*byte);
  std::optional<std::string_view> look_alike = glyph ? GlyphSubstituteFor(code) : std::nullopt;
  auto given_as = [&] {
    std::string words;
    if (code >= 0x20) words = " (given as " + DescribeCharacter(code) + ")";
    if (look_alike) words += "; with --substitute it becomes " + ShownText(*look_alike);
    return words;
  };
  auto fail_as = [&](ImportKind kind, std::string words) {
    return look_alike ? fail(kind, words + given_as(), ShownText(*look_alike), {"--substitute"})
                      : fail(kind, words + given_as());
  };
  // A CR and a Ctrl-Z in any form would end the line or the list, and an LF
  // given as its glyph would split the line when the list is read as text
  // again.
  if (!(look_alike && substitute_)) {
    if (byte == kCr) return fail_as(ImportKind::kCr, "a CR, which would end the line here");
    if (byte == kEndMark) {
      return fail_as(ImportKind::kEndMark, "a Ctrl-Z, which would end the list here");
    }
    if (glyph && byte == kLf) {
      return fail_as(ImportKind::kLf,
                     "an LF, which editors and the import take as a line end: written here, it "
                     "would split the line when the list is read as text again");
    }
  }
  std::string written;
  if (byte && !(look_alike && substitute_)) {
    written = static_cast<char>(*byte);
    if (glyph) NoteControlGlyph(code, *byte, offset, text);
  } else {
    std::optional<std::string_view> substitute;
    bool own = false;
    if (byte) {
      substitute = look_alike;  // a glyph's, asked for
    } else {
      if (own_ != nullptr && substitute_) {
        if (auto given = own_->table.find(code); given != own_->table.end()) {
          substitute = given->second;
          own = true;
        }
      }
      if (!substitute) substitute = SubstituteFor(code);
    }
    if (!substitute) {
      return fail(ImportKind::kNoForm,
                  DescribeCharacter(code) + " has no form in code page 437, and no substitute");
    }
    // A substitute is text too: each of its characters is written as code
    // page 437 has it, and named as it is written.
    for (std::size_t i = 0; i < substitute->size();) {
      Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(substitute->data()) + i,
                              substitute->size() - i);
      written += static_cast<char>(Cp437FromUnicode(c.code).value_or('?'));
      i += c.length;
    }
    // Named as it is written; worked out only for a message that is shown.
    auto shown = [&] { return ShownText(GlyphsOf(written)); };
    for (char w : written) {
      auto b = static_cast<std::uint8_t>(w);
      if (b == kCr || b == kLf || b == kEndMark) {
        return fail(ImportKind::kUnfitSubstitute,
                    DescribeCharacter(code) + " has no form in code page 437, and its nearest, " +
                        shown() + ", is written as " +
                        (b == kCr   ? "a CR, which would end the line"
                         : b == kLf ? "an LF, which editors take as a line end"
                                    : "a Ctrl-Z, which would end the list"),
                    shown());
      }
    }
    if (!substitute_) {
      return fail(ImportKind::kNeedsSubstitute,
                  DescribeCharacter(code) +
                      " has no form in code page 437; with --substitute it becomes " + shown(),
                  shown(), {"--substitute"});
    }
    Report(false, [&] {
      std::string words =
          DescribeCharacter(code) + (written.empty() ? " is left out" : " becomes " + shown()) +
          (own ? ", as " + own_->source + " says" : ", which code page 437 has");
      if (glyph) words += ", in place of " + DescribeControlByte(*byte);
      ImportMessage message = MessageAbout(ImportKind::kSubstituted, text.locate(offset),
                                           text.entry, text.field, std::move(words));
      message.character = code;
      message.substitute = shown();
      return message;
    });
  }
  std::size_t capacity = FieldCapacity(text.field);
  if (text.characters <= capacity && text.characters + written.size() > capacity) {
    text.cut_at = offset;
  }
  text.characters += written.size();
  result_.list += written;
  return true;
}

void ListBuilder::NoteControlGlyph(char32_t code, std::uint8_t byte, std::size_t offset,
                                   const Text& text) {
  auto known = std::find_if(control_glyphs_.begin(), control_glyphs_.end(),
                            [&](const ControlGlyph& g) { return g.code == code; });
  if (known == control_glyphs_.end()) {
    control_glyphs_.push_back({code, byte, text.locate(offset), text.entry, text.field, {}, 0});
    known = control_glyphs_.end() - 1;
  }
  ++known->count;
  if (known->entries.empty() || known->entries.back() != text.entry) {
    known->entries.push_back(text.entry);
  }
}

void ListBuilder::WarnOfControlGlyphs() {
  for (ControlGlyph& g : control_glyphs_) {
    // Edits may set texts in any order.
    std::sort(g.entries.begin(), g.entries.end());
    g.entries.erase(std::unique(g.entries.begin(), g.entries.end()), g.entries.end());
    Report(false, [&] {
      std::string times = g.count == 1 ? "once" : std::to_string(g.count) + " times";
      std::string words = DescribeCharacter(g.code) + " stands for " +
                          DescribeControlByte(g.byte) + ": it is written as that byte; " + times +
                          ", in " + EntriesNamed(g.entries) + " (reported once)";
      std::optional<std::string_view> look_alike = GlyphSubstituteFor(g.code);
      if (look_alike) words += "; with --substitute it becomes " + ShownText(*look_alike);
      ImportMessage message = MessageAbout(ImportKind::kControlGlyph, g.at, g.entry, g.field,
                                           std::move(words));
      message.character = g.code;
      if (look_alike) {
        message.substitute = ShownText(*look_alike);
        message.options = {"--substitute"};
      }
      return message;
    });
  }
  control_glyphs_.clear();
}

void ListBuilder::EndText(const Text& text) {
  result_.list += "\r\n";
  std::size_t capacity = FieldCapacity(text.field);
  if (text.characters <= capacity) return;
  Report(false, [&] {
    return MessageAbout(ImportKind::kLonger, text.locate(text.cut_at), text.entry, text.field,
                        std::to_string(text.characters) + " characters, and the field holds " +
                            std::to_string(capacity) + "; the converter drops the last " +
                            std::to_string(text.characters - capacity) + ", from here on");
  });
}

void ListBuilder::AddText(std::string_view text, std::size_t entry, std::size_t field,
                          const Locator& locate) {
  Text state{entry, field, locate};
  auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // Characters are composed a segment at a time: each segment starts at a
  // character that nothing before it can join, and holds the characters
  // behind it that composing may change. A character that cannot be written
  // fails the text, and the rest is still looked at, so that one round
  // names every such character of the line.
  segment_.clear();
  bool composing = false;
  bool written = true;
  auto flush = [&] {
    if (composing) Compose(segment_);
    composing = false;
    for (const PlacedCharacter& c : segment_) written = Put(c.code, c.from, state) && written;
    segment_.clear();
  };
  // A segment far longer than any text holds (accented letters and marks
  // that may all join, one after another) is composed in pieces of this
  // many characters, so that memory stays bounded whatever the input.
  constexpr std::size_t kLongestSegment = 4096;
  std::size_t i = 0;
  while (i < text.size()) {
    // ASCII that ASCII follows joins nothing: the quick way.
    if (bytes[i] < 0x80 && (i + 1 == text.size() || bytes[i + 1] < 0x80)) {
      flush();
      written = Put(bytes[i], i, state) && written;
      ++i;
      continue;
    }
    Utf8Char c = DecodeUtf8(bytes + i, text.size() - i);
    if (c.kind != Utf8Char::kValid) break;
    if (MayChangeWhenComposed(c.code)) {
      composing = true;
    } else {
      flush();
    }
    segment_.push_back({c.code, i});
    if (segment_.size() == kLongestSegment) flush();
    i += c.length;
  }
  flush();
  if (i < text.size()) {
    Report(true, [&] {
      ImportMessage message = MessageAbout(ImportKind::kNotUtf8, locate(i), entry, field,
                                           "byte " + Hex(bytes[i]) + " is not UTF-8" + Hint());
      message.options = hint_options_;
      return message;
    });
    return;
  }
  if (written) EndText(state);
}

void ListBuilder::AddCp437Text(std::string_view text, std::size_t entry, std::size_t field,
                               const Locator& locate) {
  Text state{entry, field, locate};
  if (std::size_t mark = text.find(static_cast<char>(kEndMark)); mark != text.npos) {
    Report(true, [&] {
      return MessageAbout(ImportKind::kEndMark, locate(mark), entry, field,
                          "a Ctrl-Z, which would end the list here");
    });
    return;
  }
  result_.list += text;
  state.characters = text.size();
  state.cut_at = FieldCapacity(field);
  EndText(state);
}

ImportResult ListBuilder::Finish() {
  if (!result_.failed) WarnOfControlGlyphs();
  InputPosition last = result_.messages.empty() ? InputPosition{1, 1} : result_.messages.back().at;
  for (bool error : {true, false}) {
    std::size_t said = error ? errors_ : warnings_;
    if (said <= kShownMessages) continue;
    ImportMessage more;
    more.error = error;
    more.at = last;
    more.text = MoreNotShown(said - kShownMessages, error ? "errors" : "warnings");
    result_.messages.push_back(std::move(more));
  }
  if (result_.failed) result_.list.clear();
  return std::move(result_);
}

namespace {

// The lines of a text import, made into entries of eight lines or of a
// paragraph each.
class TextLines {
 public:
  TextLines(ListBuilder& builder, const DecodedText& decoded, const TextImport& how)
      : builder_(builder), decoded_(decoded), how_(how) {}

  // Whether the lines can be read as asked: paragraphs would split entries
  // of eight lines at their empty fields.
  bool Readable() {
    if (!how_.paragraphs || Shape().shape() != BlankLineShape::kBetweenEntries) {
      return true;
    }
    const BlankLines& blank_lines_ = Shape();
    std::uint64_t line = blank_lines_.empty_field_line();
    ImportMessage message;
    message.error = true;
    message.kind = ImportKind::kBlankBetween;
    message.options = {"--blank-between"};
    std::string shape = "the list is entries of eight lines with blank lines between them";
    if (line != 0) {
      message.at = {line, 1};
      message.entry = blank_lines_.empty_field_entry();
      message.text = "line " + std::to_string(line) + " is blank inside " +
                     EntryPlace(message.entry) + ", where " + shape +
                     ", and is its empty field: a blank line ending each entry would split "
                     "it; import the list with --blank-between";
    } else {
      message.at = {blank_lines_.ninth_line(), 1};
      message.text = shape + ", which paragraphs of at most eight lines are not (line " +
                     std::to_string(blank_lines_.ninth_line()) +
                     " would be the ninth of one): import it with --blank-between";
    }
    builder_.Say(std::move(message));
    return false;
  }

  // Takes line `number`; false when the import cannot go on.
  bool Take(std::string_view line, std::uint64_t number, bool cr_run) {
    if (cr_run && !cr_run_told_) {
      cr_run_told_ = true;
      Utf8Columns columns(line);
      builder_.Warn(ImportKind::kCrRun,
                    {number, decoded_.characters ? columns.At(line.size()) : line.size() + 1},
                    "the line ends in CRs doubled in front of an LF, as a list with CR LF "
                    "line ends that was converted once more has them: each such end is taken "
                    "as one line end (reported once)");
    }
    bool blank = IsBlankLine(line);
    no_text_ = no_text_ && blank;
    const std::uint64_t blank_before = std::exchange(blank_name_, 0);
    if (blank_before != 0 && !shift_told_ && !blank) {
      shift_told_ = true;
      ImportMessage message;
      message.kind = ImportKind::kBlankLineGroups;
      message.at = {blank_before, 1};
      message.entry = entries_;
      const BlankLines& blank_lines = Shape();
      if (const char* option = BlankLineOption(blank_lines.shape())) message.options = {option};
      message.text = DescribeBlankName(blank_before, entries_, blank_lines, "import it with ");
      builder_.Say(std::move(message));
    }
    if (how_.paragraphs) {
      if (blank) {
        EndParagraph(number);
        return true;
      }
      if (field_ == kTextFields) {
        builder_.Fail(ImportKind::kNinthLine, {number, 1},
                      "entry " + std::to_string(entries_) +
                          " has a ninth line here: an entry holds 8, and a blank line ends it");
        return false;
      }
    } else if (how_.blank_between) {
      // The fields a last entry lacks are empty all the same.
      if (AfterTheText(line)) return true;
      if (field_ == kTextFields) {
        if (!blank) {
          builder_.Fail(ImportKind::kNinthLine, {number, 1},
                        "entry " + std::to_string(entries_) +
                            " has a ninth line here: an entry holds 8, and with "
                            "--blank-between a blank line follows it");
          return false;
        }
        field_ = 0;
        return true;
      }
      if (field_ == 0 && blank) return true;  // between the entries
    } else if (field_ == kTextFields) {
      field_ = 0;
    }
    if (field_ == 0) {
      entry_line_ = number;
      if (++entries_ > kTableSlots && !how_.any_count) {
        builder_.Fail(ImportKind::kTooMany, {number, 1},
                      "this line starts " + EntryPlace(kTableSlots + 1) + ", and " +
                          ListLimit() +
                          (AfterTheText(line)
                               ? "; the lines from here to the end are blank: delete them"
                               : ""));
        return false;
      }
      blank_name_ = !how_.paragraphs && !how_.blank_between && blank ? number : 0;
      if (how_.paragraphs && blank_run_ > 0) {
        gap_ = {blank_at_, blank_run_, lines_before_gap_, entries_ - 1};
      }
      blank_run_ = 0;
    }
    Add(line, number);
    return true;
  }

  void Finish() {
    if (entries_ == 0) {
      builder_.Warn(ImportKind::kEmptyInput, {1, 1},
                    "the input is empty, and so is the list: " + EmptyListWords());
    } else if (how_.paragraphs) {
      EndParagraph(entry_line_);
    } else if (field_ > 0 && field_ < kTextFields && !builder_.failed()) {
      ImportMessage message;
      message.kind = ImportKind::kShortLast;
      message.at = {entry_line_, 1};
      message.entry = entries_;
      message.text = "the last entry, " + std::to_string(entries_) + ", has only " +
                     std::to_string(field_) + " of its 8 lines, so the fields from line" +
                     std::to_string(field_ + 1) + " on stay empty";
      builder_.Say(std::move(message));
    }
  }

  bool no_text() const { return no_text_; }
  std::size_t entries() const { return entries_; }

 private:
  // A blank line that ends a paragraph, and the lines of the paragraph
  // before it, which may be one entry with an empty field between them.
  struct Gap {
    std::uint64_t line = 0;    // the first blank line
    std::size_t blanks = 0;    // blank lines in a row
    std::size_t before = 0;    // lines of the paragraph before them
    std::size_t entry = 0;     // the entry that paragraph made
  };

  void Add(std::string_view line, std::uint64_t number) {
    Utf8Columns columns(line);
    bool characters = decoded_.characters;
    auto locate = [&](std::size_t offset) {
      return InputPosition{number, characters ? columns.At(offset) : offset + 1};
    };
    if (decoded_.cp437) {
      builder_.AddCp437Text(line, entries_, field_, locate);
    } else {
      builder_.AddText(line, entries_, field_, locate);
    }
    ++field_;
  }

  // Ends a paragraph at the blank line `number`, or at the end of the text:
  // the fields that no line reached are empty.
  void EndParagraph(std::uint64_t number) {
    if (field_ == 0) {
      blank_run_ += blank_run_ > 0;
      return;
    }
    std::size_t lines = field_;
    while (field_ < kTextFields) Add("", number);
    field_ = 0;
    if (gap_.blanks == 1 && !gap_told_ && gap_.before + 1 + lines <= kTextFields) {
      gap_told_ = true;
      ImportMessage message;
      message.kind = ImportKind::kParagraphGap;
      message.at = {gap_.line, 1};
      message.entry = gap_.entry;
      message.text =
          "line " + std::to_string(gap_.line) + " is blank, and ends entry " +
          std::to_string(gap_.entry) + " of " + std::to_string(gap_.before) +
          " lines; entry " + std::to_string(gap_.entry + 1) + ", of the " +
          std::to_string(lines) + " lines after it, would fit in the same entry with it: if " +
          "it stands for an empty field, the two are one entry, which paragraphs cannot " +
          "hold; write each entry as its eight lines, empty ones too, with blank lines " +
          "between the entries, and import it with --blank-between (reported once)";
      builder_.Say(std::move(message));
    }
    gap_ = {};
    lines_before_gap_ = lines;
    blank_at_ = number;
    blank_run_ = 1;
  }

  ListBuilder& builder_;
  const DecodedText& decoded_;
  const TextImport& how_;
  // Where the blank lines of all the lines stand: read the first time it
  // is needed, since most imports never ask.
  const BlankLines& Shape() {
    if (!shape_) {
      shape_.emplace();
      ForEachLine(decoded_.text, [&](std::string_view line, std::uint64_t number, bool) {
        shape_->Line(number, IsBlankLine(line));
        return true;
      });
    }
    return *shape_;
  }
  std::optional<BlankLines> shape_;

  // Whether `line` comes after the last text, with nothing but blank lines
  // from it to the end.
  bool AfterTheText(std::string_view line) const {
    std::size_t last = decoded_.text.find_last_not_of(" \t\r\n");
    return last == std::string_view::npos ||
           static_cast<std::size_t>(line.data() - decoded_.text.data()) > last;
  }
  std::size_t entries_ = 0;       // entries begun
  std::size_t field_ = 0;         // the next field of the last of them
  std::uint64_t entry_line_ = 1;  // the line it began on
  // A blank line that starts an entry, straight followed by text: blank
  // lines between the entries, which shift every line after them. An entry
  // of nothing but blank lines is left alone.
  std::uint64_t blank_name_ = 0;
  bool shift_told_ = false;
  bool cr_run_told_ = false;
  bool no_text_ = true;
  // In paragraphs: the blank lines since the last paragraph ended.
  std::uint64_t blank_at_ = 0;
  std::size_t blank_run_ = 0;
  std::size_t lines_before_gap_ = 0;
  Gap gap_;
  bool gap_told_ = false;
};

}  // namespace

TextPlaces::TextPlaces(std::string_view text, bool characters)
    : text_(text), characters_(characters) {
  marks_.push_back({0, 1});
}

TextPlaces::LineStart TextPlaces::LineOf(std::size_t offset, bool& column_one) {
  constexpr std::size_t kMarkBytes = 64 << 10;
  column_one = false;
  LineStart at = last_;
  if (at.offset <= offset && offset <= last_end_) return at;  // the line asked for last
  if (at.offset > offset) {
    auto after = std::upper_bound(marks_.begin(), marks_.end(), offset,
                                  [](std::size_t o, const LineStart& m) { return o < m.offset; });
    at = *(after - 1);
  }
  for (;;) {
    if (at.offset >= marks_.back().offset + kMarkBytes) marks_.push_back(at);
    std::size_t end = std::min(text_.find_first_of("\r\n", at.offset), text_.size());
    if (offset <= end || end == text_.size()) {
      line_end_ = end;
      return at;
    }
    std::size_t next = end + 1;
    if (text_[end] == '\r') {
      std::size_t run_end = std::min(text_.find_first_not_of('\r', end), text_.size());
      if (run_end < text_.size() && text_[run_end] == '\n') {
        if (offset <= run_end) {  // in the line end
          line_end_ = end;
          return at;
        }
        next = run_end + 1;
      } else {
        // Each of these CRs ends a line, empty but for the first.
        if (offset < run_end) {
          column_one = true;
          return {offset, at.line + (offset - end)};
        }
        at = {run_end, at.line + (run_end - end)};
        continue;
      }
    }
    at = {next, at.line + 1};
  }
}

InputPosition TextPlaces::At(std::size_t offset) {
  offset = std::min(offset, text_.size());
  bool column_one;
  LineStart line = LineOf(offset, column_one);
  if (column_one) return {line.line, 1};
  if (line.offset != last_.offset) columns_.reset();
  last_ = line;
  last_end_ = line_end_;
  if (!characters_) return {line.line, offset - line.offset + 1};
  if (!columns_) columns_.emplace(text_.substr(line.offset));
  return {line.line, columns_->At(offset - line.offset)};
}

ImportResult ImportText(std::string_view input, const TextImport& how) {
  ListBuilder builder(how.substitute, how.own);
  DecodedText decoded;
  if (!DecodeText(input, how.encoding, builder, decoded)) return builder.Finish();
  std::string_view text = decoded.text;
  TextLines lines(builder, decoded, how);
  if (lines.Readable()) {
    ForEachLine(text, [&](std::string_view line, std::uint64_t number, bool cr_run) {
      return lines.Take(line, number, cr_run);
    });
  }
  if (!builder.failed()) lines.Finish();
  ImportResult result = builder.Finish();
  result.no_text = lines.no_text();
  result.entries = lines.entries();
  return result;
}

JsonText DecodeJsonText(std::string_view input) {
  JsonText json;
  if (!Utf16ByteOrder(input)) {
    if (std::optional<bool> order = Utf16ByteOrderByNuls(input)) {
      json.fault = Utf16WithoutMark(*order, "the JSON");
      json.fault->text += ": save it as UTF-8, or as UTF-16 with its mark";
      json.fault->options.clear();
      json.text = input.substr(0, 0);
      return json;
    }
  }
  if (std::optional<bool> big_endian = Utf16ByteOrder(input)) {
    Utf16Text utf16 = DecodeUtf16(input.substr(2), *big_endian);
    json.storage = std::move(utf16.utf8);
    if (utf16.fault) json.fault = Utf16Fault(input.substr(2), *utf16.fault, json.storage);
    json.text = json.storage;
    json.characters = true;
  } else {
    json.text = input;
  }
  if (json.text.starts_with(kUtf8Mark)) json.text.remove_prefix(kUtf8Mark.size());
  // One mark is left out; the JSON library would leave out a second one
  // too, which is no JSON but a character in front of it.
  if (!json.fault && json.text.starts_with(kUtf8Mark)) {
    ImportMessage message;
    message.error = true;
    message.kind = ImportKind::kNotJson;
    message.text = "a second byte order mark, which is no JSON";
    json.fault = std::move(message);
  }
  return json;
}

bool LooksLikeDumpJson(std::string_view input) {
  JsonText json = DecodeJsonText(input);
  std::string_view text = json.text;
  std::size_t at = text.find_first_not_of(" \t\r\n");
  if (at == text.npos || text[at] != '[') return false;
  at = text.find_first_not_of(" \t\r\n", at + 1);
  return at != text.npos && (text[at] == '{' || text[at] == ']');
}
