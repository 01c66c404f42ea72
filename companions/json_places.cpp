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

std::string JsonErrorWords(const nlohmann::detail::exception& failure) {
  // The library's words follow its own position; ours come first.
  std::string what = failure.what();
  std::size_t words = what.find(": ", what.find("column"));
  what = words == std::string::npos ? what : what.substr(words + 2);
  return ShownText(what, 200);
}
