// How the platform's processor looks through and copies the short runs of
// bytes of a list's lines fastest. On MS-DOS, in 16-bit code on a 386 or a
// 486, the string instructions do it in a single instruction each, and a
// call costs more than the search of a line; elsewhere the C library's
// vectorised functions and the reader's own vector search are faster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

#ifdef BBSLIST_DOS
inline constexpr bool kStringInstructionsFastest = true;

// The first `byte` in [from, to), or `to`.
inline const std::uint8_t* FindByte(const std::uint8_t* from, const std::uint8_t* to,
                                    std::uint8_t byte) {
  std::size_t count = static_cast<std::size_t>(to - from);
  if (count == 0) return to;
  bool found;
  asm("repne scasb" : "+D"(from), "+c"(count), "=@ccz"(found) : "a"(byte) : "memory");
  return found ? from - 1 : to;
}

// Copies `count` bytes from `from` to `out`, which do not overlap.
inline void MoveBytes(std::uint8_t* out, const std::uint8_t* from, std::size_t count) {
  std::size_t words = count / 4;
  asm volatile("rep movsl\n\tmovl %[rest], %%ecx\n\trep movsb"
               : "+D"(out), "+S"(from), "+c"(words)
               : [rest] "r"(count % 4)
               : "memory");
}
#else
inline constexpr bool kStringInstructionsFastest = false;

inline const std::uint8_t* FindByte(const std::uint8_t* from, const std::uint8_t* to,
                                    std::uint8_t byte) {
  if (from == to) return to;
  auto* found = static_cast<const std::uint8_t*>(std::memchr(from, byte, to - from));
  return found != nullptr ? found : to;
}

inline void MoveBytes(std::uint8_t* out, const std::uint8_t* from, std::size_t count) {
  std::memcpy(out, from, count);
}
#endif

}  // namespace platform
