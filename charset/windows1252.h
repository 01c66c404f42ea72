// Windows-1252, the 8-bit character set of Windows in western Europe, and
// with it Latin-1, its subset outside 80h to 9Fh.
#pragma once

#include <cstdint>
#include <optional>

// The character that `byte` stands for, or nothing for the five bytes that
// Windows-1252 leaves without one (81h, 8Dh, 8Fh, 90h and 9Dh).
std::optional<char32_t> Windows1252ToUnicode(std::uint8_t byte);
