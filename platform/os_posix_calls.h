// The calls of the POSIX system that both halves of its layer make alike:
// the error of the call that failed last, and an open that a signal
// cannot cut short.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>

#include "platform/os.h"

namespace platform::posix {

inline OsError LastError() { return OsError{errno}; }

// open(2) of `name`, made again while a signal cuts it short. The
// descriptor is closed in any program this one starts.
inline int OpenRetrying(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace platform::posix
