// The tables that list/charset/make_tables.py makes from Python's Unicode
// data when the program is built: Windows-1252, and the substitutes of the
// characters that code page 437 has no form for.
#pragma once

#include <cstddef>

// The characters of bytes 80h to FFh in Windows-1252; 0 for none.
extern const char32_t kWindows1252UpperHalf[128];

struct Substitute {
  char32_t code;
  const char* plain;  // UTF-8
};
// Sorted by character.
extern const Substitute kSubstitutes[];
extern const std::size_t kSubstituteCount;
