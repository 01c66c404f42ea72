// The tables that charset/make_tables.py makes from Python's Unicode
// data when the program is built: Windows-1252, code page 850, the
// substitutes of the characters that code page 437 has no form for, and
// what bringing text to Unicode's composed form needs.
#pragma once

#include <cstddef>
#include <cstdint>

// The characters of bytes 80h to FFh in Windows-1252; 0 for none.
extern const char32_t kWindows1252UpperHalf[128];

// The characters of bytes 80h to FFh in code page 850.
extern const char32_t kCp850UpperHalf[128];

struct Substitute {
  char32_t code;
  const char* plain;  // UTF-8
};
// Sorted by character.
extern const Substitute kSubstitutes[];
extern const std::size_t kSubstituteCount;
// The printable look-alikes of the glyphs of control bytes, sorted by
// character.
extern const Substitute kGlyphSubstitutes[];
extern const std::size_t kGlyphSubstituteCount;

// The canonical combining class of each character whose class is not 0,
// sorted by character.
struct CombiningClass {
  char32_t code;
  std::uint8_t value;
};
extern const CombiningClass kCombiningClasses[];
extern const std::size_t kCombiningClassCount;

// The full canonical decomposition of each character that has one, Hangul
// syllables aside, sorted by character: `length` characters of
// kDecompositionParts from `start`.
struct Decomposition {
  char32_t code;
  std::uint16_t start;
  std::uint8_t length;
};
extern const Decomposition kDecompositions[];
extern const std::size_t kDecompositionCount;
extern const char32_t kDecompositionParts[];

// The pairs that the composed form joins into one character, sorted by
// `first` and then `second`.
struct Composition {
  char32_t first;
  char32_t second;
  char32_t composed;
};
extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;

// The characters that composing may change, or join to the character
// before them, as ranges sorted by their first character: text that holds
// none of them is composed already.
struct CodeRange {
  char32_t first;
  char32_t last;
};
extern const CodeRange kNotSurelyComposed[];
extern const std::size_t kNotSurelyComposedCount;
