// The operating system's words for a failure, for the messages that the
// companion programs give a person. The converter itself prints codes only.
#pragma once

#include <string>

#include "platform/os.h"
#include "platform/write_all.h"

namespace platform {

// The system's own words for `error`, such as "No such file or directory".
std::string ErrorText(OsError error);

// Why a write of everything failed, in words.
inline std::string ErrorText(const WriteOutcome& outcome) {
  return outcome.stored_nothing ? "the disk is full: a write stored nothing"
                                : ErrorText(outcome.error);
}

}  // namespace platform
