// The exit codes that operating-system errors map to. Scripts that test the
// exit status rely on the MS-DOS numbers.
#include <gtest/gtest.h>

#include "platform/os.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

using platform::ExitCodeFor;
using platform::OsError;
using platform::Transfer;

// Two codes for one error, because an error without a number of its own maps by the direction of
// the transfer: EIO gives 30 on a read and 29 on a write, while ENOSPC gives 101 for both.
struct Mapping {
  int error;
  int read_code;
  int write_code;
};

TEST(ExitCodeFor, UsesTheMsDosNumbers) {
#ifdef _WIN32
  const Mapping mappings[] = {
      {ERROR_FILE_NOT_FOUND, 2, 2},       {ERROR_PATH_NOT_FOUND, 3, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4, 4},  {ERROR_ACCESS_DENIED, 5, 5},
      {ERROR_DISK_FULL, 101, 101},        {ERROR_HANDLE_DISK_FULL, 101, 101},
      {ERROR_WRITE_PROTECT, 19, 19},      {ERROR_SHARING_VIOLATION, 32, 32},
      {ERROR_LOCK_VIOLATION, 33, 33},     {ERROR_CRC, 30, 29},
      {ERROR_INVALID_HANDLE, 30, 29},     {100000, 30, 29},
  };
#else
  // Several errno values share one code, as ENOSPC, EDQUOT and EFBIG share 101. The entry 100000
  // checks that a number outside the known ones falls back to 30 or 29.
  const Mapping mappings[] = {
      {ENOENT, 2, 2},     {ENOTDIR, 3, 3},  {ENAMETOOLONG, 3, 3}, {ELOOP, 3, 3},
      {EMFILE, 4, 4},     {ENFILE, 4, 4},   {EACCES, 5, 5},       {EPERM, 5, 5},
      {EROFS, 5, 5},      {EISDIR, 5, 5},   {ETXTBSY, 5, 5},      {ENOSPC, 101, 101},
      {EDQUOT, 101, 101}, {EFBIG, 101, 101}, {EIO, 30, 29},       {EBADF, 30, 29},
      {EPIPE, 30, 29},    {100000, 30, 29},
  };
#endif
  for (const Mapping& m : mappings) {
    // Adds the error number to a failure message, since all mappings run through the same two
    // checks.
    SCOPED_TRACE(m.error);
    EXPECT_EQ(ExitCodeFor(OsError{m.error}, Transfer::kRead), m.read_code);
    EXPECT_EQ(ExitCodeFor(OsError{m.error}, Transfer::kWrite), m.write_code);
  }
}

}  // namespace
