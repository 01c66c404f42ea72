// UTF-16, in which Windows saves "Unicode" text, with a byte order mark
// that tells which of its two byte orders a text is in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The byte order that `bytes` begins with a mark of: true for big-endian,
// false for little-endian, nothing when it has none.
std::optional<bool> Utf16ByteOrder(std::string_view bytes);

// The byte order of `bytes` when they look like UTF-16 without a mark, as
// text of Latin letters has it: in the first 512 bytes (two characters at
// least), a NUL in the same byte of most characters (the high byte, first
// in big-endian) and never in the other. True for big-endian, false for
// little-endian, nothing when they do not.
std::optional<bool> Utf16ByteOrderByNuls(std::string_view bytes);

// A UTF-16 text, its mark left out, and what went wrong with it.
struct Utf16Text {
  std::string utf8;                  // what could be decoded
  std::optional<std::size_t> fault;  // the byte of the first fault, if any
};

// Decodes the UTF-16 text of `bytes`, which follow its byte order mark,
// into UTF-8. A fault is a surrogate without its pair, or an odd byte at
// the end.
Utf16Text DecodeUtf16(std::string_view bytes, bool big_endian);
