// What the import's fuzz oracle knows of Unicode and code page 437, made
// from Python's codecs and unicodedata by make_oracle_tables.py, apart
// from the tables the import is built from.
#pragma once

#include <cstddef>
#include <cstdint>

// The characters of bytes 80h to FFh by Python's codec cp437.
extern const char32_t kPythonCp437UpperHalf[128];
// And by Python's codec cp850.
extern const char32_t kPythonCp850UpperHalf[128];

// The full canonical decomposition of each character that has one, sorted
// by character: `length` characters of kPythonNfdParts from `start`.
struct PythonNfd {
  char32_t code;
  std::uint32_t start;
  std::uint8_t length;
};
extern const PythonNfd kPythonNfd[];
extern const std::size_t kPythonNfdCount;
extern const char32_t kPythonNfdParts[];

// The characters that composing may join to the one before them or change,
// sorted.
extern const char32_t kPythonJoining[];
extern const std::size_t kPythonJoiningCount;
