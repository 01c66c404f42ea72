/*
 * Maps each Fault to the number that the platform itself uses, a Win32 code on Windows and an
 * errno value elsewhere, so that injected errors take the same form as real ones.
 */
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
    // On Windows this equals kAccessDenied, so a test cannot tell the two apart by their number
    // there.
    case Fault::kIsFolder: return {ERROR_ACCESS_DENIED};  // what CreateFile gives a folder
    case Fault::kReadOnlySystem: return {ERROR_WRITE_PROTECT};
    case Fault::kNameTooLong: return {ERROR_FILENAME_EXCED_RANGE};
  }
#else
  switch (fault) {
    case Fault::kNotFound: return {ENOENT};
    case Fault::kAccessDenied: return {EACCES};
    case Fault::kTooManyFiles: return {EMFILE};
    case Fault::kDiskFull: return {ENOSPC};
    case Fault::kIoFault: return {EIO};
    case Fault::kExists: return {EEXIST};
    case Fault::kIsFolder: return {EISDIR};
    case Fault::kReadOnlySystem: return {EROFS};
    case Fault::kNameTooLong: return {ENAMETOOLONG};
  }
#endif
  // Both switches name every Fault, so only a value outside the enum gets here.
  return {};
}
