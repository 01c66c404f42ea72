#include "list/list_import.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "list/charset/cp437.h"
#include "list/list_bytes.h"
#include "list/list_entry.h"
#include "list/charset/utf8.h"

namespace {

const std::array<TextField, kTextFields>& Fields() {
  static const ListEntry empty{};
  static const std::array<TextField, kTextFields> fields = TextFieldsOf(empty);
  return fields;
}

// Errors beyond this many are counted, not shown: a file that is not a list
// at all should not bury the first messages.
constexpr std::size_t kShownErrors = 100;

}  // namespace

const char* FieldLabel(std::size_t field) { return Fields()[field].label; }
std::size_t FieldCapacity(std::size_t field) { return Fields()[field].capacity; }

void ListBuilder::Say(bool error, InputPosition at, std::string text) {
  if (error) {
    result_.failed = true;
    if (++errors_ > kShownErrors) return;
  }
  result_.messages.push_back({error, at, std::move(text)});
}

void ListBuilder::AddText(std::string_view text, std::size_t entry, std::size_t field,
                          const Locator& locate) {
  std::string where =
      "entry " + std::to_string(entry) + ", " + FieldLabel(field) + ": ";
  std::size_t capacity = FieldCapacity(field);
  auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t characters = 0;
  std::size_t cut_at = 0;
  for (std::size_t i = 0; i < text.size();) {
    Utf8Char c = DecodeUtf8(bytes + i, text.size() - i);
    if (c.kind != Utf8Char::kValid) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
      return Fail(locate(i), where + "byte " + hex + " is not UTF-8");
    }
    std::optional<std::uint8_t> byte = Cp437FromUnicode(c.code);
    if (c.code == kCr) {
      return Fail(locate(i), where + "a CR, which would end the line here");
    } else if (c.code == kEndMark) {
      return Fail(locate(i), where + "a Ctrl-Z, which would end the list here");
    } else if (!byte) {
      return Fail(locate(i), where + DescribeCharacter(c.code) + " has no form in code page 437");
    }
    if (++characters == capacity + 1) cut_at = i;
    result_.list += static_cast<char>(*byte);
    i += c.length;
  }
  result_.list += "\r\n";
  if (characters > capacity) {
    Warn(locate(cut_at), where + std::to_string(characters) +
                             " characters, and the field holds " +
                             std::to_string(capacity) + "; the converter drops the last " +
                             std::to_string(characters - capacity) + ", from here on");
  }
}

ImportResult ListBuilder::Finish() {
  if (errors_ > kShownErrors) {
    result_.messages.push_back({true, result_.messages.back().at,
                                std::to_string(errors_ - kShownErrors) +
                                    " more errors not shown"});
  }
  if (result_.failed) result_.list.clear();
  return std::move(result_);
}

ImportResult ImportText(std::string_view input) {
  ListBuilder builder;
  // A byte order mark is no text; columns count from behind it, as editors
  // show them.
  std::size_t start = input.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::size_t lines = 0;
  while (start < input.size()) {
    std::uint64_t line = lines + 1;
    if (lines == kTableSlots * kTextFields) {
      builder.Fail({line, 1}, "this line starts entry 513, and a list holds at most 512");
      break;
    }
    std::size_t end = std::min(input.find_first_of("\r\n", start), input.size());
    builder.AddText(input.substr(start, end - start), lines / kTextFields + 1,
                    lines % kTextFields,
                    [line](std::size_t offset) { return InputPosition{line, offset + 1}; });
    ++lines;
    // LF, CR LF or CR; a line end at the very end starts no other line.
    start = end + 1;
    if (end < input.size() && input[end] == '\r' && start < input.size() &&
        input[start] == '\n') {
      ++start;
    }
  }
  std::size_t have = lines % kTextFields;
  if (lines == 0) {
    builder.Warn({1, 1}, "the input is empty, and so is the list: the converter still "
                         "makes one entry, with every field empty");
  } else if (have != 0 && !builder.failed()) {
    builder.Warn({lines - have + 1, 1},
                 "the last entry, " + std::to_string(lines / kTextFields + 1) +
                     ", has only " + std::to_string(have) +
                     " of its 8 lines, so the fields from line" + std::to_string(have + 1) +
                     " on stay empty");
  }
  return builder.Finish();
}
