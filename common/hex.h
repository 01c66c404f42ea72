// Hexadecimal digits, written one way by every program: uppercase where a
// person reads a code (byte C3, U+00FC, "Runtime error 101 at 0004:0020"),
// lowercase in the escapes of shown text and JSON (\xc3, \u00fc).
#pragma once

#include <cstdint>

enum class HexCase { kUpper, kLower };

// Writes the last `count` hexadecimal digits of `value` at `out`; returns
// the end of what it wrote.
inline char* WriteHexDigits(char* out, std::uint32_t value, int count,
                            HexCase letters = HexCase::kUpper) {
  const char* alphabet = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  char* end = out + count;
  for (char* at = end; at != out; value >>= 4) *--at = alphabet[value & 0xF];
  return end;
}

// Appends `value` to `out`, a std::string or anything with append(const
// char*, size), as at least `digits` hexadecimal digits, and more where the
// value needs them, as printf's %0*X does.
template <class Text>
void AppendHex(Text& out, std::uint32_t value, int digits, HexCase letters = HexCase::kUpper) {
  int count = 1;
  while (count < 8 && value >> 4 * count != 0) ++count;
  if (count < digits) count = digits < 8 ? digits : 8;
  char hex[8];
  WriteHexDigits(hex, value, count, letters);
  out.append(hex, static_cast<decltype(sizeof hex)>(count));
}
