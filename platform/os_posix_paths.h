// The POSIX system's part of replacing a file as a careful editor saves it:
// opening what a path leads to as the kernel follows it, what stands there,
// a new file beside it that an interruption takes away again, and flushing.
// Used by PosixOs alone.
#pragma once

#include <cstddef>

#include "platform/tool_os.h"

namespace platform::posix {

OsError Inspect(const char* name, PathFacts& facts);
OutputFile OpenOutput(const char* name);
OsError Describe(int fd, PathFacts& facts);
OsError PathOf(int fd, const char* name, char* out, std::size_t size);
OsError UnsafeLink(const char* name, char* out, std::size_t size);
std::size_t LongestName(const char* folder);
OpenResult CreateTemporary(const char* folder, const char* prefix, const char* suffix,
                           char* name, std::size_t size);
void KeepOnInterrupt();
OsError CopyAccess(int fd, const PathFacts& facts);
OsError Flush(int fd);
OsError FlushFolder(const char* folder);

}  // namespace platform::posix
