#include "companions/json_places.h"

#include <algorithm>
#include <cctype>

#include "charset/shown_text.h"

JsonPlaces::JsonPlaces(const JsonText& json)
    : text_(json.text), furthest_(json.text.data()), places_(json.text, json.characters) {}

// The last quote before the string's closing one that no backslash escapes.
std::size_t JsonPlaces::StartOfString() const {
  std::size_t at = furthest() - 1;
  while (at > 0) {
    --at;
    if (text_[at] != '"') continue;
    std::size_t backslashes = 0;
    while (backslashes < at && text_[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
  return 0;
}

namespace {

bool InWord(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

}  // namespace

// The parser has read the byte behind the word, unless the input ended.
std::size_t JsonPlaces::StartOfWord() const {
  std::size_t at = furthest() - 1;
  while (at > 0 && !InWord(text_[at])) --at;
  while (at > 0 && InWord(text_[at - 1])) --at;
  return at;
}

std::string_view JsonPlaces::Word() const {
  std::size_t start = StartOfWord(), end = start;
  while (end < text_.size() && InWord(text_[end])) ++end;
  return text_.substr(start, end - start);
}

std::size_t JsonPlaces::ByteOfString(std::size_t quote, std::size_t offset) const {
  // The code unit of the four hexadecimal digits at `at`.
  auto unit_at = [&](std::size_t at) -> unsigned {
    unsigned unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      char c = text_[i];
      unit = unit * 16 + static_cast<unsigned>(c >= '0' && c <= '9'   ? c - '0'
                                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                      : c - 'A' + 10);
    }
    return unit;
  };
  // A number or null given for a text stands as it is written.
  if (quote >= text_.size() || text_[quote] != '"') return quote + offset;
  std::size_t at = quote + 1, made = 0;
  while (at < text_.size() && text_[at] != '"') {
    std::size_t raw = 1, bytes = 1;
    if (text_[at] == '\\' && at + 1 < text_.size()) {
      raw = 2;
      if (text_[at + 1] == 'u' && at + 6 <= text_.size()) {
        raw = 6;
        unsigned unit = unit_at(at + 2);
        bool pair = unit >= 0xD800 && unit < 0xDC00 && at + 12 <= text_.size() &&
                    text_[at + 6] == '\\' && text_[at + 7] == 'u';
        if (pair) {
          raw = 12;
          bytes = 4;
        } else {
          bytes = unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        }
      }
    }
    if (made + bytes > offset) return at;
    made += bytes;
    at += raw;
  }
  return at;
}

std::string JsonErrorWords(const nlohmann::detail::exception& failure) {
  // The library's words follow its own position; ours come first.
  std::string what = failure.what();
  std::size_t words = what.find(": ", what.find("column"));
  what = words == std::string::npos ? what : what.substr(words + 2);
  return ShownText(what, 200);
}
