// Feeds arbitrary bytes to the JSON import. It either refuses them and
// makes no list, or the bytes were an array of entries as bbslist-dump
// writes them, and the list made converts to entries holding exactly their
// texts, each cut to its field; a number given for a text arrives as the
// text of that number, and null as an empty field. What the bytes hold is
// nlohmann's own parse to say, of UTF-16 with a byte order mark as the C
// library's iconv decodes it.
#include <iconv.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "companions/json_import.h"
#include "tests/fuzz/import_invariants.h"
#include "tests/fuzz/require.h"

namespace {

// The input in UTF-8: UTF-16 by its byte order mark, which iconv takes as
// telling the order and leaves out, or else the input as it is; nothing
// where iconv finds no UTF-16.
std::optional<std::string> AsUtf8(const std::string& input) {
  if (!HasUtf16Mark(input)) return input;
  iconv_t to_utf8 = iconv_open("UTF-8", "UTF-16");
  Require(to_utf8 != reinterpret_cast<iconv_t>(-1), "iconv knows UTF-16");
  std::string in = input, out(input.size() * 2 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  bool whole = iconv(to_utf8, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
  iconv_close(to_utf8);
  if (!whole) return std::nullopt;
  out.resize(out.size() - room);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  ImportResult result = ImportJson(input);
  if (RequireMessagesAgree(result)) return 0;
  std::optional<std::string> utf8 = AsUtf8(input);
  Require(utf8.has_value(), "accepted: text in its encoding");
  nlohmann::json parsed = nlohmann::json::parse(*utf8, nullptr, false);
  Require(parsed.is_array() && parsed.size() <= kTableSlots, "accepted: an array of entries");
  const char* labels[8] = {"name", "line2", "line3", "line4", "line5", "line6", "line7", "line8"};
  std::vector<std::string> texts;
  std::vector<bool> numbers;
  for (const nlohmann::json& entry : parsed) {
    Require(entry.is_object(), "accepted: each entry an object");
    for (const char* label : labels) {
      auto text = entry.find(label);
      bool absent = text == entry.end() || text->is_null();
      Require(absent || text->is_string() || text->is_number(),
              "accepted: each text a string, a number or null");
      numbers.push_back(!absent && text->is_number());
      texts.push_back(absent || text->is_number() ? "" : text->get<std::string>());
    }
  }
  RequireConvertsTo(result.list, texts, numbers);
  // A number arrives as its text: whole, where the field holds it all, it
  // reads back as the same number.
  ReadOutcome read = ReadListFromMemory(result.list, 1 << 20);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!numbers[i]) continue;
    const ListEntry& entry = read.entries[i / 8];
    const TextField field = TextFieldsOf(entry)[i % 8];
    if (field.length >= field.capacity) continue;
    std::string text(reinterpret_cast<const char*>(field.chars), field.length);
    nlohmann::json again = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json& given = parsed[i / 8][labels[i % 8]];
    Require(again.is_number() && (again == given || again.get<double>() == given.get<double>()),
            "a number arrives as the text of the same number");
  }
  return 0;
}
