// JSON as every companion writes it: nlohmann's library makes the values
// and their escapes, and one layout places them, an object or an array on
// one line with ", " between its items and ": " behind a key, and a long
// array one item a line as it goes out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Members keep the order they are put in.
using Json = nlohmann::ordered_json;

// How the bytes of a text are to be read.
enum class TextCoding { kCp437, kUtf8 };

// `text` as a JSON string: code page 437 decoded into UTF-8, or UTF-8 as
// it is, a byte that is not UTF-8 taken as U+FFFD.
Json JsonText(std::string_view text, TextCoding coding);

// Appends `value` on one line. Besides the escapes JSON needs, the
// characters a terminal acts on rather than shows (DEL, C1, the
// bidirectional controls) are written as \u escapes, so that the JSON
// shows on a terminal as it is.
void AppendJsonLine(const Json& value, std::string& out);

// A JSON array written an item a line, "[", then each item indented on a
// line of its own, then "]" and a line end; the output can go out between
// the items.
class JsonArrayLines {
 public:
  void Begin(std::string& out) const { out += '['; }
  void Add(const Json& item, std::string& out) {
    out += count_++ > 0 ? ",\n  " : "\n  ";
    AppendJsonLine(item, out);
  }
  void End(std::string& out) const { out += count_ > 0 ? "\n]\n" : "]\n"; }

 private:
  std::size_t count_ = 0;
};
