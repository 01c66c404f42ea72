#include "list/line_scan.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BBSLIST_AVX2_SEARCH 1
// Where the C library can say which processor features it has found, the
// search asks it rather than the processor (glibc 2.33 and later).
#if __has_include(<sys/platform/x86.h>)
// A C header: its C type _Bool is bool in C++, as g++ knows and clang not.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define BBSLIST_LIBC_KNOWS_CPU 1
#endif
#endif

// Two memchr passes: the library's memchr is vectorised for any machine,
// and the end mark is looked for only up to the CR.
const std::uint8_t* FindTextEndPortably(const std::uint8_t* from, const std::uint8_t* to) {
  if (from == to) return to;
  auto* cr = static_cast<const std::uint8_t*>(std::memchr(from, kCr, to - from));
  if (cr != nullptr) to = cr;
  if (from == to) return to;
  auto* mark = static_cast<const std::uint8_t*>(std::memchr(from, kEndMark, to - from));
  return mark != nullptr ? mark : to;
}

const std::uint8_t* FindTextEndOrWatchedBytePortably(const std::uint8_t* from,
                                                      const std::uint8_t* to) {
  const std::uint8_t* end = FindTextEndPortably(from, to);
  for (const std::uint8_t* at = from; at < end; ++at) {
    if (IsWatched(*at)) return at;
  }
  return end;
}

#ifdef BBSLIST_AVX2_SEARCH
namespace {

// In the templates below, kWide is the search that also stops at the bytes
// the check watches for: FindTextEndOrWatchedByte.
#define BBSLIST_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The bytes of `bytes` that are CR or Ctrl-Z, and with kWide NUL: a byte
// shuffle looks each byte's low four bits up in a table that holds CR at
// 0xD, Ctrl-Z at 0xA and (with kWide) 0 at 0, and one compare tells the
// bytes that equal what their low bits look up. Bytes from 0x80 up look up
// zero, which no such byte equals.
template <bool kWide>
BBSLIST_AVX2 __m256i CrOrEndMarkBytes(__m256i bytes) {
  constexpr char kAtZero = kWide ? 0 : -128;
  const __m256i table = _mm256_setr_epi8(
      kAtZero, -128, -128, -128, -128, -128, -128, -128, -128, -128, kEndMark, -128, -128, kCr,
      -128, -128, kAtZero, -128, -128, -128, -128, -128, -128, -128, -128, -128, kEndMark, -128,
      -128, kCr, -128, -128);
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
}

// The bytes at `at` that the search stops at, each as 0xFF or with its top
// bit set: CR and Ctrl-Z and, with kWide, an LF, a NUL or a byte beyond
// ASCII, which shows its own top bit.
template <bool kWide>
BBSLIST_AVX2 __m256i SoughtBytesAt(const std::uint8_t* at) {
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  __m256i sought = CrOrEndMarkBytes<kWide>(bytes);
  if constexpr (kWide) {
    sought = _mm256_or_si256(
        sought, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kLf)), bytes));
  }
  return sought;
}

// Whether the search passes over `byte`, one at a time.
template <bool kWide>
BBSLIST_AVX2 bool IsPassedOver(std::uint8_t byte) {
  return !EndsText(byte) && (!kWide || !IsWatched(byte));
}

BBSLIST_AVX2 const std::uint8_t* FirstSought(const std::uint8_t* at, __m256i sought) {
  return at + __builtin_ctz(static_cast<unsigned>(_mm256_movemask_epi8(sought)));
}

// The first byte sought among the `size` bytes at `at`, a multiple of 32,
// or nullptr.
template <bool kWide>
BBSLIST_AVX2 const std::uint8_t* FirstSoughtIn(const std::uint8_t* at, std::size_t size) {
  for (const std::uint8_t* end = at + size; at != end; at += 32) {
    __m256i sought = SoughtBytesAt<kWide>(at);
    if (_mm256_movemask_epi8(sought) != 0) return FirstSought(at, sought);
  }
  return nullptr;
}

// Moves each byte down by 27, for the quick look of kWide.
BBSLIST_AVX2 __m256i MinusTwentySeven(__m256i bytes) {
  return _mm256_add_epi8(bytes, _mm256_set1_epi8(-27));
}

// Per byte of two vectors, the one that tells most in the quick look: the
// lesser, or with kWide the greater.
template <bool kWide>
BBSLIST_AVX2 __m256i MostTelling(__m256i a, __m256i b) {
  if constexpr (kWide) return _mm256_max_epu8(a, b);
  return _mm256_min_epu8(a, b);
}

// MostTelling of the two vectors at `v`, with kWide after MinusTwentySeven.
template <bool kWide>
BBSLIST_AVX2 __m256i MostTellingOfTwo(const __m256i* v) {
  if constexpr (kWide) return MostTelling<true>(MinusTwentySeven(v[0]), MinusTwentySeven(v[1]));
  return MostTelling<false>(v[0], v[1]);
}

// The quick look: whether any of the 256 bytes at `at`, on a vector
// boundary, may be one sought, at one instruction a vector. CR, Ctrl-Z and
// LF are among the few bytes up to Ctrl-Z, so the least of the bytes tells.
// kWide also seeks bytes beyond ASCII: moved down by 27, the bytes from 27
// to 127 are 0 to 100 and every byte sought lies above, so the greatest
// tells.
inline constexpr std::size_t kLookedAt = 256;

template <bool kWide>
BBSLIST_AVX2 bool MayHoldSought(const std::uint8_t* at) {
  const __m256i* v = reinterpret_cast<const __m256i*>(at);
  __m256i all = MostTelling<kWide>(
      MostTelling<kWide>(MostTellingOfTwo<kWide>(v), MostTellingOfTwo<kWide>(v + 2)),
      MostTelling<kWide>(MostTellingOfTwo<kWide>(v + 4), MostTellingOfTwo<kWide>(v + 6)));
  const __m256i bound = _mm256_set1_epi8(kWide ? 101 : kEndMark);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(MostTelling<kWide>(all, bound), all)) != 0;
}

// The first vector is tested exactly as it lies, then one more up to a
// cache line's boundary; from there 256 bytes at a time get the quick look,
// and the exact test only where they may hold a byte sought, which text
// seldom does: about once a line. The bytes that two vectors share are
// known to be passed over and are simply looked at again.
template <bool kWide>
__attribute__((target("avx2"))) const std::uint8_t* SearchAvx2(const std::uint8_t* from,
                                                                const std::uint8_t* to) {
  if (to - from < 32) {
    const std::uint8_t* at = from;
    while (at < to && IsPassedOver<kWide>(*at)) ++at;
    return at;
  }
  __m256i head = SoughtBytesAt<kWide>(from);
  if (_mm256_movemask_epi8(head) != 0) return FirstSought(from, head);
  // The vector boundary at or before from + 32, and then a line boundary.
  const std::uint8_t* at = reinterpret_cast<const std::uint8_t*>(
      reinterpret_cast<std::uintptr_t>(from + 32) & ~std::uintptr_t{31});
  if ((reinterpret_cast<std::uintptr_t>(at) & 32) != 0 && to - at >= 32) {
    if (const std::uint8_t* found = FirstSoughtIn<kWide>(at, 32)) return found;
    at += 32;
  }
  while (to - at >= static_cast<std::ptrdiff_t>(kLookedAt)) {
    if (MayHoldSought<kWide>(at)) {
      if (const std::uint8_t* found = FirstSoughtIn<kWide>(at, kLookedAt)) return found;
    }
    at += kLookedAt;
  }
  std::size_t vectors = static_cast<std::size_t>(to - at) / 32 * 32;
  if (const std::uint8_t* found = FirstSoughtIn<kWide>(at, vectors)) return found;
  at += vectors;
  if (at == to) return to;
  // The last vector ends at `to`; what it shares with the one before passed.
  __m256i tail = SoughtBytesAt<kWide>(to - 32);
  unsigned found = static_cast<unsigned>(_mm256_movemask_epi8(tail));
  return found != 0 ? to - 32 + __builtin_ctz(found) : to;
}

constexpr TextEndSearch FindTextEndAvx2 = SearchAvx2<false>;
constexpr TextEndSearch FindTextEndOrWatchedByteAvx2 = SearchAvx2<true>;

// Asks the C library, which has asked the processor already: each question
// to the processor stops a virtual machine for a moment.
bool HaveAvx2() {
#ifdef BBSLIST_LIBC_KNOWS_CPU
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return __builtin_cpu_supports("avx2");
#endif
}

// Chosen once, when the program starts.
const TextEndSearch chosen_search = HaveAvx2() ? FindTextEndAvx2 : FindTextEndPortably;
const TextEndSearch chosen_wide_search =
    HaveAvx2() ? FindTextEndOrWatchedByteAvx2 : FindTextEndOrWatchedBytePortably;

}  // namespace

TextEndSearch VectorTextEndSearch() { return HaveAvx2() ? FindTextEndAvx2 : nullptr; }
TextEndSearch VectorTextEndOrWatchedByteSearch() {
  return HaveAvx2() ? FindTextEndOrWatchedByteAvx2 : nullptr;
}

const std::uint8_t* FindTextEndOrWatchedByte(const std::uint8_t* from, const std::uint8_t* to) {
  return chosen_wide_search(from, to);
}

const std::uint8_t* FindTextEnd(const std::uint8_t* from, const std::uint8_t* to) {
  return chosen_search(from, to);
}
#else
TextEndSearch VectorTextEndSearch() { return nullptr; }
TextEndSearch VectorTextEndOrWatchedByteSearch() { return nullptr; }

const std::uint8_t* FindTextEndOrWatchedByte(const std::uint8_t* from, const std::uint8_t* to) {
  return FindTextEndOrWatchedBytePortably(from, to);
}

const std::uint8_t* FindTextEnd(const std::uint8_t* from, const std::uint8_t* to) {
  return FindTextEndPortably(from, to);
}
#endif
