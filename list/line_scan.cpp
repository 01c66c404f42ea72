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

// The exact test: a byte shuffle looks each byte's low four bits up in a
// table that holds CR at 0xD and Ctrl-Z at 0xA, and one compare tells the
// bytes that equal what their low bits look up. Bytes from 0x80 up look up
// zero, so they never match.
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

// The first byte the search stops at among the `size` bytes at `at`, a
// multiple of 32, or nullptr.
template <bool kMarks>
BBSLIST_AVX2 const std::uint8_t* FirstIn(const std::uint8_t* at, std::size_t size) {
  for (const std::uint8_t* end = at + size; at != end; at += 32) {
    __m256i hits = HitsAt<kMarks>(at);
    if (_mm256_movemask_epi8(hits) != 0) return First(at, hits);
  }
  return nullptr;
}

// Moves each byte down by 27, for the quick look of kMarks.
BBSLIST_AVX2 __m256i Down(__m256i bytes) {
  return _mm256_add_epi8(bytes, _mm256_set1_epi8(-27));
}

// Per byte of two vectors: the lesser, or for kMarks the greater.
template <bool kMarks>
BBSLIST_AVX2 __m256i Extreme(__m256i a, __m256i b) {
  if constexpr (kMarks) return _mm256_max_epu8(a, b);
  return _mm256_min_epu8(a, b);
}

template <bool kMarks>
BBSLIST_AVX2 __m256i Pair(const __m256i* v) {
  if constexpr (kMarks) return Extreme<true>(Down(v[0]), Down(v[1]));
  return Extreme<false>(v[0], v[1]);
}

// The quick look: whether any of the 256 bytes at `at`, on a vector
// boundary, may be one the search stops at, at one instruction a vector, as
// much as a memchr pass spends. CR, Ctrl-Z and LF are among the few bytes
// up to Ctrl-Z, so the least of the bytes tells. kMarks also stops at bytes
// beyond ASCII: moved down by 27, the bytes from 27 to 127 are 0 to 100 and
// every byte sought lies above, so the greatest tells.
inline constexpr std::size_t kLookedAt = 256;

template <bool kMarks>
BBSLIST_AVX2 bool MayStop(const std::uint8_t* at) {
  const __m256i* v = reinterpret_cast<const __m256i*>(at);
  __m256i all = Extreme<kMarks>(Extreme<kMarks>(Pair<kMarks>(v), Pair<kMarks>(v + 2)),
                                Extreme<kMarks>(Pair<kMarks>(v + 4), Pair<kMarks>(v + 6)));
  const __m256i bound = _mm256_set1_epi8(kMarks ? 101 : kEndMark);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(Extreme<kMarks>(all, bound), all)) != 0;
}

// The first vector is tested exactly as it lies, then one more up to a
// cache line's boundary; from there 256 bytes at a time get the quick look,
// and the exact test only where they may hold a stop, which text seldom
// does: about once a line. Through a block of long lines just read, the
// exact test alone took 45% longer than one memchr pass where a line began
// anywhere, and 30% where its loads kept to vector boundaries; with the
// quick look the search takes about as long as memchr. The bytes that two
// vectors share are known to pass and are simply looked at again.
template <bool kMarks>
__attribute__((target("avx2"))) const std::uint8_t* SearchAvx2(const std::uint8_t* from,
                                                                const std::uint8_t* to) {
  if (to - from < 32) {
    const std::uint8_t* at = from;
    while (at < to && Passes<kMarks>(*at)) ++at;
    return at;
  }
  __m256i head = HitsAt<kMarks>(from);
  if (_mm256_movemask_epi8(head) != 0) return First(from, head);
  // The vector boundary at or before from + 32, and then a line boundary.
  const std::uint8_t* at = reinterpret_cast<const std::uint8_t*>(
      reinterpret_cast<std::uintptr_t>(from + 32) & ~std::uintptr_t{31});
  if ((reinterpret_cast<std::uintptr_t>(at) & 32) != 0 && to - at >= 32) {
    if (const std::uint8_t* stop = FirstIn<kMarks>(at, 32)) return stop;
    at += 32;
  }
  while (to - at >= static_cast<std::ptrdiff_t>(kLookedAt)) {
    if (MayStop<kMarks>(at)) {
      if (const std::uint8_t* stop = FirstIn<kMarks>(at, kLookedAt)) return stop;
    }
    at += kLookedAt;
  }
  std::size_t vectors = static_cast<std::size_t>(to - at) / 32 * 32;
  if (const std::uint8_t* stop = FirstIn<kMarks>(at, vectors)) return stop;
  at += vectors;
  if (at == to) return to;
  // The last vector ends at `to`; what it shares with the one before passed.
  __m256i tail = HitsAt<kMarks>(to - 32);
  unsigned found = static_cast<unsigned>(_mm256_movemask_epi8(tail));
  return found != 0 ? to - 32 + __builtin_ctz(found) : to;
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
