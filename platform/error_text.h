// The words the companion programs give a person for what the system did:
// its words for a failure, through the current ToolOs. The converter itself
// prints codes only.
#pragma once

#include <string>

#include "platform/tool_os.h"
#include "platform/write_all.h"

namespace platform {

// The system's own words for `error`, such as "No such file or directory".
inline std::string ErrorText(OsError error) { return CurrentToolOs().ErrorText(error); }

// Why a write of everything failed, in words.
inline std::string ErrorText(const WriteOutcome& outcome) {
  return outcome.stored_nothing ? "the disk is full: a write stored nothing"
                                : ErrorText(outcome.error);
}

}  // namespace platform
