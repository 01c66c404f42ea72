// The search at the heart of the reading pass: where the current line stops.
// Overlong lines are skipped with it a buffer at a time, so it must keep
// pace with reading the file from the page cache.
#pragma once

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

inline constexpr std::uint8_t kCr = 13;
inline constexpr std::uint8_t kLf = 10;
inline constexpr std::uint8_t kEndMark = 26;  // Ctrl-Z

// Returns the first CR or Ctrl-Z in [from, to), or `to` if there is none.
const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to);

// The same for a range where the stop is most likely near `from`, as in a
// field's few dozen bytes: the first vectors are looked at in line, with
// instructions every x86-64 processor has. A call for each line cost more
// than the search of a short line.
inline const std::uint8_t* FindLineStopNear(const std::uint8_t* from, const std::uint8_t* to) {
#ifdef __SSE2__
  for (; to - from >= 16; from += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCr)),
                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kEndMark)));
    if (int found = _mm_movemask_epi8(stops)) return from + __builtin_ctz(found);
  }
#endif
  return FindLineStop(from, to);
}

// Returns the first CR, Ctrl-Z, LF or byte beyond ASCII in [from, to), or
// `to`: where a line stops, or where its text first holds what the check
// looks for, in the same pass.
const std::uint8_t* FindLineStopOrMark(const std::uint8_t* from, const std::uint8_t* to);

// The forms of the search that FindLineStop chooses from, for tests: one
// for any machine, and one in vector instructions where the processor has
// them (nullptr where it has not).
using LineStopSearch = const std::uint8_t* (*)(const std::uint8_t*, const std::uint8_t*);
const std::uint8_t* FindLineStopPortably(const std::uint8_t* from, const std::uint8_t* to);
LineStopSearch VectorLineStopSearch();
// The same for FindLineStopOrMark.
const std::uint8_t* FindLineStopOrMarkPortably(const std::uint8_t* from, const std::uint8_t* to);
LineStopSearch VectorLineStopOrMarkSearch();
