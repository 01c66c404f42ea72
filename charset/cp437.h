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
// form for it. A control byte has two forms: the control character itself,
// and the glyph an MS-DOS screen shows for it (U+263A for 01h).
std::optional<std::uint8_t> Cp437FromUnicode(char32_t code);

// The glyph an MS-DOS screen shows for `byte`: for the controls 01h to 1Fh
// and 7Fh their pictures, for every other byte its character.
char32_t Cp437GlyphOf(std::uint8_t byte);

// Appends the UTF-8 form of what `byte` stands for.
void AppendCp437AsUtf8(std::uint8_t byte, std::string& out);
