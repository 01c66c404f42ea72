// Code page 850, the MS-DOS character set of western Europe, which a
// European Windows console and Excel's "CSV (MS-DOS)" write: code page 437
// with most of its box drawing and Greek given up for the accented capitals,
// Ø, ø and other letters of the Latin-1 set. Read by the import only.
#pragma once

#include <cstdint>

// The character that `byte` stands for.
char32_t Cp850ToUnicode(std::uint8_t byte);
