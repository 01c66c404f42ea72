// Sizes of the program's own memory that differ from one platform to
// another. On MS-DOS, the program's code, data and stack share one 64 KiB
// segment.
#pragma once

#include <cstddef>

namespace platform {

#ifdef BBSLIST_DOS
// A read that fits the segment beside everything else.
inline constexpr std::size_t kReadBufferSize = 16 * 1024;
inline constexpr std::size_t kReadBufferAlignment = 16;
#else
// Reads of 128 KiB, as cat makes them: larger ones are no faster through a
// long file, and smaller ones spend the time in system calls.
inline constexpr std::size_t kReadBufferSize = 128 * 1024;
// The start of a page: the kernel's copy, what a read of a long list spends
// its time on, is fastest into one.
inline constexpr std::size_t kReadBufferAlignment = 4096;
#endif

}  // namespace platform
