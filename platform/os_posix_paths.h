// The POSIX system's part of replacing a file as a careful editor saves it:
// where a path leads, what stands there, a new file beside it that an
// interruption takes away again, and flushing. Used by PosixOs alone.
#pragma once

#include <cstddef>

#include "platform/tool_os.h"

namespace platform::posix {

OsError Inspect(const char* name, PathFacts& facts);
OsError FollowLinks(const char* name, char* out, std::size_t size);
OpenResult CreateTemporary(const char* folder, const char* prefix, const char* suffix,
                           char* name, std::size_t size);
void KeepOnInterrupt();
OsError CopyAccess(int fd, const PathFacts& facts);
OsError Flush(int fd);
OsError FlushFolder(const char* folder);

}  // namespace platform::posix
