// The bytes that give a list its shape. A line's text ends at a CR or a
// Ctrl-Z; the line end is the CR and an LF right behind it, and an LF
// anywhere else is text. The first Ctrl-Z ends the list.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::uint8_t kCr = 13;
inline constexpr std::uint8_t kLf = 10;
inline constexpr std::uint8_t kEndMark = 26;  // Ctrl-Z

// Whether `byte` ends the text of a line: a CR, or the end mark.
constexpr bool EndsText(std::uint8_t byte) { return byte == kCr || byte == kEndMark; }

// Whether a line's text is blank: empty, or spaces and tabs alone, the line
// people leave between entries.
constexpr bool IsBlankLine(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}
