// Code page 437, the MS-DOS character set that list texts are written in.
// Bytes 0 to 127 are ASCII, control characters included; bytes 128 to 255
// are the letters, box-drawing and symbols of the MS-DOS screen. Decoding
// and encoding use the one table, so each is the exact inverse of the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The character that `byte` stands for.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte that stands for `code`, or nothing when code page 437 has no
// form for it.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t code);

// Appends the UTF-8 form of what `byte` stands for.
void AppendCp437AsUtf8(std::uint8_t byte, std::string& out);
