// What the companion programs ask of the system for the messages they give
// a person: its words for a failure, and the names a name may have meant.
// The converter itself prints codes only.
#pragma once

#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/write_all.h"

namespace platform {

// The system's own words for `error`, such as "No such file or directory".
std::string ErrorText(OsError error);

// The keys that end what a person types at the terminal.
const char* EndOfInputKeys();

// The names in the current folder that differ from `name` only in letter
// case, sorted; none where the system holds one file for all of them.
std::vector<std::string> CaseVariants(const char* name);

// Why a write of everything failed, in words.
inline std::string ErrorText(const WriteOutcome& outcome) {
  return outcome.stored_nothing ? "the disk is full: a write stored nothing"
                                : ErrorText(outcome.error);
}

}  // namespace platform
