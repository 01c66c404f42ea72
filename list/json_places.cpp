#include "list/json_places.h"

#include <algorithm>
#include <cctype>

#include "list/charset/shown_text.h"

JsonPlaces::JsonPlaces(const JsonText& json)
    : text_(json.text), characters_(json.characters), furthest_(json.text.data()) {
  // Where each line begins, found once: messages ask for places in any
  // order, and each is then a search among the lines.
  line_starts_.push_back(0);
  for (std::size_t at = text_.find('\n'); at != std::string_view::npos;
       at = text_.find('\n', at + 1)) {
    line_starts_.push_back(at + 1);
  }
}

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

// The parser has read the byte behind the word, unless the input ended.
std::size_t JsonPlaces::StartOfWord() const {
  auto in_word = [&](std::size_t at) {
    char c = text_[at];
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
  };
  std::size_t at = furthest() - 1;
  while (at > 0 && !in_word(at)) --at;
  while (at > 0 && in_word(at - 1)) --at;
  return at;
}

InputPosition JsonPlaces::Position(std::size_t offset) {
  if (offset > text_.size()) offset = text_.size();
  auto next = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  std::size_t line = static_cast<std::size_t>(next - line_starts_.begin());
  std::size_t start = line_starts_[line - 1];
  if (!characters_) return {line, offset - start + 1};
  if (columns_line_ != line) {
    std::size_t end = line < line_starts_.size() ? line_starts_[line] : text_.size();
    columns_.emplace(text_.substr(start, end - start));
    columns_line_ = line;
  }
  return {line, columns_->At(offset - start)};
}

std::string JsonErrorWords(const nlohmann::detail::exception& failure) {
  // The library's words follow its own position; ours come first.
  std::string what = failure.what();
  std::size_t words = what.find(": ", what.find("column"));
  what = words == std::string::npos ? what : what.substr(words + 2);
  return ShownText(what, 200);
}
