#include "list/list_import.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "list/charset/cp437.h"
#include "list/charset/substitutes.h"
#include "list/charset/utf16.h"
#include "list/charset/utf8.h"
#include "list/charset/windows1252.h"
#include "list/list_bytes.h"
#include "list/list_check.h"
#include "list/list_entry.h"

namespace {

const std::array<TextField, kTextFields>& Fields() {
  static const ListEntry empty{};
  static const std::array<TextField, kTextFields> fields = TextFieldsOf(empty);
  return fields;
}

// Messages beyond this many of each kind are counted, not shown: a file
// that is not a list at all should not bury the first ones.
constexpr std::size_t kShownMessages = 100;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string Hex(std::uint8_t byte) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", byte);
  return hex;
}

std::string Where(std::size_t entry, std::size_t field) {
  return "entry " + std::to_string(entry) + ", " + FieldLabel(field) + ": ";
}

// What 8-bit text that is not UTF-8 is most likely in: code page 437 when
// most of its bytes beyond ASCII draw boxes and lines on an MS-DOS screen,
// Windows-1252 (and Latin-1) otherwise.
std::string EncodingHint(std::string_view text) {
  std::size_t high = 0, drawing = 0;
  for (char c : text) {
    auto byte = static_cast<std::uint8_t>(c);
    high += byte >= 0x80;
    drawing += byte >= 0xB0 && byte <= 0xDF;
  }
  if (drawing * 2 >= high) {
    return "; the list looks like code page 437, as MS-DOS wrote it: import it with "
           "--encoding cp437 (or --encoding windows-1252 for a Windows text)";
  }
  return "; the list looks like a Windows text: import it with --encoding windows-1252 "
         "(or --encoding cp437 for one from MS-DOS)";
}

// Calls `line(text, number)` for each line of `text`, ended by LF, CR LF or
// CR; a line end at the very end starts no other line.
template <class Line>
void ForEachLine(std::string_view text, Line&& line) {
  std::uint64_t number = 1;
  for (std::size_t start = 0; start < text.size(); ++number) {
    std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    if (!line(text.substr(start, end - start), number)) return;
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') {
      ++start;
    }
  }
}

// The text of an input as the lines of the list read it: UTF-8, or code
// page 437 taken as it is.
struct Decoded {
  std::string storage;     // the text, when it had to be decoded
  std::string_view text;
  bool cp437 = false;      // bytes of code page 437, taken as they are
  bool characters = false; // columns count characters, not bytes
};

// The line and column of byte `offset` of the decoded `text`, counted in
// characters.
InputPosition PositionIn(std::string_view text, std::size_t offset) {
  InputPosition at{1, 1};
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++at.line;
      at.column = 1;
    } else if (text[i] != '\r' && (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) {
      ++at.column;
    }
  }
  return at;
}

// Reads `input` into `decoded` in the encoding asked for, or as UTF-16 when
// it begins with that byte order mark; reports what cannot be read to
// `builder`, and then returns false. `decoded.text` may point into
// `decoded.storage`, which is why the caller keeps the one object.
bool Decode(std::string_view input, TextEncoding encoding, ListBuilder& builder,
            Decoded& decoded) {
  if (std::optional<bool> big_endian = Utf16ByteOrder(input)) {
    Utf16Text utf16 = DecodeUtf16(input.substr(2), *big_endian);
    decoded.storage = std::move(utf16.utf8);
    if (utf16.fault) {
      std::string_view rest = input.substr(2 + *utf16.fault);
      builder.Fail(PositionIn(decoded.storage, decoded.storage.size()),
                   rest.size() == 1 ? "an odd byte at the end, which UTF-16 has no use for"
                                    : "a surrogate without its pair, which is not UTF-16");
      return false;
    }
    decoded.characters = true;
  } else if (encoding == TextEncoding::kWindows1252) {
    for (std::size_t i = 0; i < input.size(); ++i) {
      auto byte = static_cast<std::uint8_t>(input[i]);
      std::optional<char32_t> code = Windows1252ToUnicode(byte);
      if (!code) {
        builder.Fail(PositionIn(input, i),
                     "byte " + Hex(byte) + " stands for no character in Windows-1252");
        return false;
      }
      AppendUtf8(*code, decoded.storage);
    }
    decoded.characters = true;
  } else {
    decoded.text = input;
    if (encoding == TextEncoding::kCp437) {
      decoded.cp437 = true;
    } else {
      if (decoded.text.starts_with(kUtf8Mark)) decoded.text.remove_prefix(kUtf8Mark.size());
      builder.HintAtEncodingOf(decoded.text);
    }
    return true;
  }
  decoded.text = decoded.storage;
  if (decoded.text.starts_with(kUtf8Mark)) decoded.text.remove_prefix(kUtf8Mark.size());
  return true;
}

}  // namespace

const char* FieldLabel(std::size_t field) { return Fields()[field].label; }
std::size_t FieldCapacity(std::size_t field) { return Fields()[field].capacity; }

void ListBuilder::Say(bool error, InputPosition at, std::string text) {
  if (error) result_.failed = true;
  std::size_t& said = error ? errors_ : warnings_;
  if (++said > kShownMessages) return;
  result_.messages.push_back({error, at, std::move(text)});
}

const std::string& ListBuilder::Hint() {
  if (hinted_text_) hint_ = EncodingHint(*std::exchange(hinted_text_, std::nullopt));
  return hint_;
}

void ListBuilder::EndText(std::size_t characters, std::size_t cut_at, std::size_t field,
                          const std::string& where, const Locator& locate) {
  result_.list += "\r\n";
  std::size_t capacity = FieldCapacity(field);
  if (characters > capacity) {
    Warn(locate(cut_at), where + std::to_string(characters) +
                             " characters, and the field holds " + std::to_string(capacity) +
                             "; the converter drops the last " +
                             std::to_string(characters - capacity) + ", from here on");
  }
}

void ListBuilder::AddText(std::string_view text, std::size_t entry, std::size_t field,
                          const Locator& locate) {
  std::string where = Where(entry, field);
  std::size_t capacity = FieldCapacity(field);
  auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t characters = 0;
  std::size_t cut_at = 0;
  for (std::size_t i = 0; i < text.size();) {
    Utf8Char c = DecodeUtf8(bytes + i, text.size() - i);
    if (c.kind != Utf8Char::kValid) {
      return Fail(locate(i), where + "byte " + Hex(bytes[i]) + " is not UTF-8" + Hint());
    }
    std::optional<std::uint8_t> byte = Cp437FromUnicode(c.code);
    // A glyph of a control byte is that byte, and CR and Ctrl-Z in any form
    // would end the line or the list.
    auto given = [&] {
      return c.code < 0x20 ? std::string() : " (given as " + DescribeCharacter(c.code) + ")";
    };
    if (byte == kCr) {
      return Fail(locate(i), where + "a CR, which would end the line here" + given());
    }
    if (byte == kEndMark) {
      return Fail(locate(i), where + "a Ctrl-Z, which would end the list here" + given());
    }
    std::string plain;
    if (byte) {
      plain = static_cast<char>(*byte);
    } else if (std::optional<std::string_view> substitute = SubstituteFor(c.code)) {
      if (!substitute_) {
        return Fail(locate(i), where + DescribeCharacter(c.code) +
                                   " has no form in code page 437; with --substitute it "
                                   "becomes " + std::string(*substitute));
      }
      Warn(locate(i), where + DescribeCharacter(c.code) + " becomes " +
                          std::string(*substitute) + ", which code page 437 has");
      for (char p : *substitute) plain += static_cast<char>(*Cp437FromUnicode(p));
    } else {
      return Fail(locate(i), where + DescribeCharacter(c.code) +
                                 " has no form in code page 437, and no substitute");
    }
    if (characters < capacity + 1 && characters + plain.size() >= capacity + 1) cut_at = i;
    characters += plain.size();
    result_.list += plain;
    i += c.length;
  }
  EndText(characters, cut_at, field, where, locate);
}

void ListBuilder::AddCp437Text(std::string_view text, std::size_t entry, std::size_t field,
                               const Locator& locate) {
  std::string where = Where(entry, field);
  if (std::size_t mark = text.find(static_cast<char>(kEndMark)); mark != text.npos) {
    return Fail(locate(mark), where + "a Ctrl-Z, which would end the list here");
  }
  result_.list += text;
  EndText(text.size(), FieldCapacity(field), field, where, locate);
}

ImportResult ListBuilder::Finish() {
  InputPosition last = result_.messages.empty() ? InputPosition{1, 1} : result_.messages.back().at;
  if (errors_ > kShownMessages) {
    result_.messages.push_back(
        {true, last, std::to_string(errors_ - kShownMessages) + " more errors not shown"});
  }
  if (warnings_ > kShownMessages) {
    result_.messages.push_back(
        {false, last, std::to_string(warnings_ - kShownMessages) + " more warnings not shown"});
  }
  if (result_.failed) result_.list.clear();
  return std::move(result_);
}

ImportResult ImportText(std::string_view input, const TextImport& how) {
  ListBuilder builder(how.substitute);
  Decoded decoded;
  if (!Decode(input, how.encoding, builder, decoded)) return builder.Finish();
  std::string_view text = decoded.text;
  if (text.ends_with(static_cast<char>(kEndMark))) text.remove_suffix(1);

  std::size_t entries = 0;        // entries begun
  std::size_t field = 0;          // the next field of the last of them
  std::uint64_t entry_line = 1;   // the line it began on
  auto add = [&](std::string_view line, std::uint64_t number) {
    bool characters = decoded.characters;
    auto locate = [line, number, characters](std::size_t offset) {
      if (!characters) return InputPosition{number, offset + 1};
      return InputPosition{number, PositionIn(line.substr(0, offset), offset).column};
    };
    if (decoded.cp437) {
      builder.AddCp437Text(line, entries, field, locate);
    } else {
      builder.AddText(line, entries, field, locate);
    }
    ++field;
  };
  // The fields of an entry in paragraphs that no line reached are empty.
  auto pad = [&](std::uint64_t number) {
    while (field < kTextFields) add("", number);
  };
  // A blank line that starts an entry, straight followed by text: blank
  // lines between the entries, which shift every line after them. An entry
  // of nothing but blank lines is left alone.
  std::uint64_t blank_name = 0;
  bool shift_told = false;
  ForEachLine(text, [&](std::string_view line, std::uint64_t number) {
    const std::uint64_t blank_before = std::exchange(blank_name, 0);
    if (blank_before != 0 && !shift_told && !IsBlankLine(line)) {
      shift_told = true;
      builder.Warn({blank_before, 1},
                   DescribeBlankName(blank_before, entries) + "import with --paragraphs");
    }
    if (how.paragraphs) {
      if (IsBlankLine(line)) {
        if (field > 0) pad(number);
        field = 0;
        return true;
      }
      if (field == kTextFields) {
        builder.Fail({number, 1}, "entry " + std::to_string(entries) +
                                      " has a ninth line here: an entry holds 8, and a blank "
                                      "line ends it");
        return false;
      }
    } else if (field == kTextFields) {
      field = 0;
    }
    if (field == 0) {
      entry_line = number;
      if (++entries > kTableSlots) {
        builder.Fail({number, 1}, "this line starts entry 513, and a list holds at most 512");
        return false;
      }
      blank_name = !how.paragraphs && IsBlankLine(line) ? number : 0;
    }
    add(line, number);
    return true;
  });
  if (entries == 0) {
    builder.Warn({1, 1}, "the input is empty, and so is the list: the converter still "
                         "makes one entry, with every field empty");
  } else if (how.paragraphs && field > 0) {
    pad(entry_line);
  } else if (!how.paragraphs && field < kTextFields && !builder.failed()) {
    builder.Warn({entry_line, 1}, "the last entry, " + std::to_string(entries) + ", has only " +
                                      std::to_string(field) +
                                      " of its 8 lines, so the fields from line" +
                                      std::to_string(field + 1) + " on stay empty");
  }
  return builder.Finish();
}

bool LooksLikeDumpJson(std::string_view input) {
  if (input.starts_with(kUtf8Mark)) input.remove_prefix(kUtf8Mark.size());
  std::size_t at = input.find_first_not_of(" \t\r\n");
  if (at == input.npos || input[at] != '[') return false;
  at = input.find_first_not_of(" \t\r\n", at + 1);
  return at != input.npos && (input[at] == '{' || input[at] == ']');
}
