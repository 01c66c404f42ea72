// UTF-8, the character encoding of today's editors, as far as the tools
// need it: decoding one character and encoding one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the bytes at a position hold.
struct Utf8Char {
  enum Kind : std::uint8_t { kValid, kInvalid, kIncomplete };
  Kind kind;
  char32_t code;       // the character, when valid
  std::size_t length;  // its bytes, when valid
};

// Decodes the character at `from`, given `size` (at least 1) bytes. ASCII is
// valid with length 1. kIncomplete: the bytes so far begin a character that
// goes on past `size`. Overlong forms, surrogates and code points above
// U+10FFFF are invalid, as the standard has it.
Utf8Char DecodeUtf8(const std::uint8_t* from, std::size_t size);

// Appends the UTF-8 form of `code`.
void AppendUtf8(char32_t code, std::string& out);

// The column, in characters from 1, of each byte of a line of UTF-8. Each
// answer costs the bytes between its byte and the one asked for before, so
// that places asked for in order cost one pass over the line.
class Utf8Columns {
 public:
  explicit Utf8Columns(std::string_view line) : line_(line) {}
  std::uint64_t At(std::size_t offset);

 private:
  std::string_view line_;
  std::size_t offset_ = 0;
  std::uint64_t column_ = 1;
};
