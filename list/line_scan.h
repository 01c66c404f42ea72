// The search at the heart of the reading pass: where the text of the
// current line ends. Overlong lines are skipped with it a buffer at a time,
// so it must keep pace with reading the file from the page cache.
// Performance-critical: see bench/NOTES.md before changing it.
#pragma once

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "list/list_bytes.h"
#include "platform/byte_runs.h"

// Returns the first CR or Ctrl-Z in [from, to), or `to` if there is none.
const std::uint8_t* FindTextEnd(const std::uint8_t* from, const std::uint8_t* to);

// The same for a range whose end is most likely near `from`, as in a
// field's few dozen bytes: the first vectors are looked at in line, since a
// call costs more than the search of a short line.
inline const std::uint8_t* FindTextEndNear(const std::uint8_t* from, const std::uint8_t* to) {
  if constexpr (platform::kStringInstructionsFastest) {
    // Two string instructions: the CR, then a Ctrl-Z before it.
    return platform::FindByte(from, platform::FindByte(from, to, kCr), kEndMark);
  }
#ifdef __SSE2__
  for (; to - from >= 16; from += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCr)),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kEndMark)));
    if (int found = _mm_movemask_epi8(ends)) return from + __builtin_ctz(found);
  }
#endif
  return FindTextEnd(from, to);
}

// The bytes that the check looks at in a line's text: an LF, a NUL and a
// byte beyond ASCII.
inline bool IsWatched(std::uint8_t byte) { return byte == kLf || byte == 0 || byte >= 0x80; }

// Returns the first CR, Ctrl-Z or watched byte in [from, to), or `to`:
// where a line's text ends, or where it first holds a byte that the check
// looks at, in the same pass.
const std::uint8_t* FindTextEndOrWatchedByte(const std::uint8_t* from, const std::uint8_t* to);

// The forms of the search that FindTextEnd chooses from, for tests: one
// for any machine, and one in vector instructions where the processor has
// them (nullptr where it has not).
using TextEndSearch = const std::uint8_t* (*)(const std::uint8_t*, const std::uint8_t*);
const std::uint8_t* FindTextEndPortably(const std::uint8_t* from, const std::uint8_t* to);
TextEndSearch VectorTextEndSearch();
// The same for FindTextEndOrWatchedByte.
const std::uint8_t* FindTextEndOrWatchedBytePortably(const std::uint8_t* from,
                                                      const std::uint8_t* to);
TextEndSearch VectorTextEndOrWatchedByteSearch();
