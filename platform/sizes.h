// Sizes of the program's own memory that differ from one platform to
// another. On MS-DOS, the program's code, data and stack share one 64 KiB
// segment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

#ifdef BBSLIST_DOS
// A place in a file, or a count of its lines: DOS's files end below 4 GiB,
// and a 32-bit count is one instruction where a 64-bit one is several.
using FileOffset = std::uint32_t;
// A read that fits the segment beside everything else.
inline constexpr std::size_t kReadBufferSize = 16 * 1024;
inline constexpr std::size_t kReadBufferAlignment = 16;
#else
using FileOffset = std::uint64_t;
// Reads of 128 KiB, as cat makes them: larger ones are no faster through a
// long file, and smaller ones spend the time in system calls.
inline constexpr std::size_t kReadBufferSize = 128 * 1024;
// The start of a page: the kernel's copy, what a read of a long list spends
// its time on, is fastest into one.
inline constexpr std::size_t kReadBufferAlignment = 4096;
#endif

}  // namespace platform
