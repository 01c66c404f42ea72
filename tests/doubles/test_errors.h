// Operating-system errors that tests inject, named by what they mean so that
// the same case runs on every platform.
#pragma once

#include "platform/os.h"

enum class Fault {
  kNotFound, kAccessDenied, kTooManyFiles, kDiskFull, kIoFault, kExists, kIsFolder,
  kReadOnlySystem, kNameTooLong,
};

// The platform's own error number for `fault`.
platform::OsError NativeError(Fault fault);
