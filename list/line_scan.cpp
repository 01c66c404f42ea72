#include "list/line_scan.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BBSLIST_AVX2_SEARCH 1
#ifdef __GLIBC__
// A C header: its C type _Bool is bool in C++, as g++ knows and clang not.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#endif
#endif

// Two memchr passes: the library's memchr is vectorised for any machine,
// and the end mark is looked for only up to the CR.
const std::uint8_t* FindLineStopPortably(const std::uint8_t* from, const std::uint8_t* to) {
  if (from == to) return to;
  auto* cr = static_cast<const std::uint8_t*>(std::memchr(from, kCr, to - from));
  if (cr != nullptr) to = cr;
  if (from == to) return to;
  auto* mark = static_cast<const std::uint8_t*>(std::memchr(from, kEndMark, to - from));
  return mark != nullptr ? mark : to;
}

const std::uint8_t* FindLineStopOrMarkPortably(const std::uint8_t* from,
                                               const std::uint8_t* to) {
  const std::uint8_t* stop = FindLineStopPortably(from, to);
  for (const std::uint8_t* at = from; at < stop; ++at) {
    if (*at == kLf || *at >= 0x80) return at;
  }
  return stop;
}

#ifdef BBSLIST_AVX2_SEARCH
namespace {

// One pass for both bytes, at the cost of one memchr pass: a byte shuffle
// looks each byte's low four bits up in a table that holds CR at 0xD and
// Ctrl-Z at 0xA, and one compare tells the bytes that equal what their low
// bits look up. Bytes from 0x80 up look up zero, so they never match. Two
// memchr passes over a list of long lines took 13% longer than one; two
// compares a vector, 9% longer.
#define BBSLIST_AVX2 __attribute__((target("avx2"), always_inline)) inline

BBSLIST_AVX2 __m256i Stops(__m256i bytes) {
  const __m256i table = _mm256_setr_epi8(
      -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, kEndMark, -128, -128, kCr,
      -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, kEndMark, -128,
      -128, kCr, -128, -128);
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
}

// The bytes at `at` that the search stops at: CR and Ctrl-Z and, with
// kMarks, also an LF or a byte beyond ASCII, which equal LF or show their
// own top bit.
template <bool kMarks>
BBSLIST_AVX2 __m256i HitsAt(const std::uint8_t* at) {
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  __m256i hits = Stops(bytes);
  if constexpr (kMarks) {
    hits = _mm256_or_si256(
        hits, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kLf)), bytes));
  }
  return hits;
}

template <bool kMarks>
BBSLIST_AVX2 bool Passes(std::uint8_t byte) {
  return byte != kCr && byte != kEndMark && (!kMarks || (byte != kLf && byte < 0x80));
}

BBSLIST_AVX2 const std::uint8_t* First(const std::uint8_t* at, __m256i hits) {
  return at + __builtin_ctz(static_cast<unsigned>(_mm256_movemask_epi8(hits)));
}

template <bool kMarks>
__attribute__((target("avx2"))) const std::uint8_t* SearchAvx2(const std::uint8_t* from,
                                                                const std::uint8_t* to) {
  const std::uint8_t* at = from;
  while (to - at >= 128) {
    __m256i a = HitsAt<kMarks>(at), b = HitsAt<kMarks>(at + 32);
    __m256i c = HitsAt<kMarks>(at + 64), d = HitsAt<kMarks>(at + 96);
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)))) {
      if (_mm256_movemask_epi8(a) != 0) return First(at, a);
      if (_mm256_movemask_epi8(b) != 0) return First(at + 32, b);
      if (_mm256_movemask_epi8(c) != 0) return First(at + 64, c);
      return First(at + 96, d);
    }
    at += 128;
  }
  while (to - at >= 32) {
    __m256i a = HitsAt<kMarks>(at);
    if (_mm256_movemask_epi8(a) != 0) return First(at, a);
    at += 32;
  }
  while (at < to && Passes<kMarks>(*at)) ++at;
  return at;
}

constexpr LineStopSearch FindLineStopAvx2 = SearchAvx2<false>;
constexpr LineStopSearch FindLineStopOrMarkAvx2 = SearchAvx2<true>;

// The C library has asked the processor already; the compiler's own test
// asks again, and each question stops a virtual machine for a moment: it was
// measured as 4% of a run on an everyday list.
bool HaveAvx2() {
#ifdef __GLIBC__
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return __builtin_cpu_supports("avx2");
#endif
}

// Chosen once, when the program starts.
const LineStopSearch chosen_search = HaveAvx2() ? FindLineStopAvx2 : FindLineStopPortably;
const LineStopSearch chosen_marking_search =
    HaveAvx2() ? FindLineStopOrMarkAvx2 : FindLineStopOrMarkPortably;

}  // namespace

LineStopSearch VectorLineStopSearch() { return HaveAvx2() ? FindLineStopAvx2 : nullptr; }
LineStopSearch VectorLineStopOrMarkSearch() {
  return HaveAvx2() ? FindLineStopOrMarkAvx2 : nullptr;
}

const std::uint8_t* FindLineStopOrMark(const std::uint8_t* from, const std::uint8_t* to) {
  return chosen_marking_search(from, to);
}

const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to) {
  return chosen_search(from, to);
}
#else
LineStopSearch VectorLineStopSearch() { return nullptr; }
LineStopSearch VectorLineStopOrMarkSearch() { return nullptr; }

const std::uint8_t* FindLineStopOrMark(const std::uint8_t* from, const std::uint8_t* to) {
  return FindLineStopOrMarkPortably(from, to);
}

const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to) {
  return FindLineStopPortably(from, to);
}
#endif
