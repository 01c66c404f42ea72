#include "tests/doubles/test_errors.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

platform::OsError NativeError(Fault fault) {
#ifdef _WIN32
  switch (fault) {
    case Fault::kNotFound: return {ERROR_FILE_NOT_FOUND};
    case Fault::kAccessDenied: return {ERROR_ACCESS_DENIED};
    case Fault::kTooManyFiles: return {ERROR_TOO_MANY_OPEN_FILES};
    case Fault::kDiskFull: return {ERROR_DISK_FULL};
    case Fault::kIoFault: return {ERROR_CRC};
    case Fault::kExists: return {ERROR_FILE_EXISTS};
  }
#else
  switch (fault) {
    case Fault::kNotFound: return {ENOENT};
    case Fault::kAccessDenied: return {EACCES};
    case Fault::kTooManyFiles: return {EMFILE};
    case Fault::kDiskFull: return {ENOSPC};
    case Fault::kIoFault: return {EIO};
    case Fault::kExists: return {EEXIST};
  }
#endif
  return {};
}
