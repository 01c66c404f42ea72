// Code page 437, the MS-DOS character set that list texts are written in.
#pragma once

#include <cstdint>

// The UTF-8 form of byte 0x80 to 0xFF as code page 437 shows it.
const char* Cp437UpperToUtf8(std::uint8_t byte);
