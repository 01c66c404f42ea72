// Where nlohmann's JSON parser stands in a text it reads, so that each
// message can name its place: the parser is handed the text through an
// iterator that remembers how far it has read, which is the end of the
// token that an event of the parser reports. Shared by the JSON import and
// the edits.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/utf8.h"
#include "companions/import_message.h"
#include "companions/text_decoding.h"
#include "companions/text_places.h"

class JsonPlaces {
 public:
  // Hands the text to the parser byte by byte.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Iterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
    reference operator*() const { return *at_; }
    Iterator& operator++() {
      if (++at_ > *furthest_) *furthest_ = at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const char* at_;
    const char** furthest_;
  };

  explicit JsonPlaces(const JsonText& json);

  Iterator begin() { return {text_.data(), &furthest_}; }
  Iterator end() { return {text_.data() + text_.size(), &furthest_}; }

  // How far the parser has read.
  std::size_t furthest() const { return static_cast<std::size_t>(furthest_ - text_.data()); }
  // Where the string that the parser has just read begins.
  std::size_t StartOfString() const;
  // Where the number or word that the parser has just read begins.
  std::size_t StartOfWord() const;
  // That number or word, as the text writes it.
  std::string_view Word() const;
  // Where in the text byte `offset` of the string that opens at the quote
  // `quote` stands once its escapes are undone: the escape of a character
  // written as one. A text given as a number or null, at `quote`, stands as
  // it is written.
  std::size_t ByteOfString(std::size_t quote, std::size_t offset) const;
  // The line and column of byte `offset`; the column counts characters for
  // decoded UTF-16, as text does, and bytes otherwise.
  InputPosition Position(std::size_t offset) { return places_.At(offset); }

 private:
  std::string_view text_;
  const char* furthest_;
  TextPlaces places_;
};

// The JSON library's words for a parse error, without its own place.
std::string JsonErrorWords(const nlohmann::detail::exception& failure);
