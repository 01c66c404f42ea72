// Writing all of what was given: the one way the programs write a file or
// standard output. A system may store fewer bytes than asked at a time; the
// write goes on with the rest until everything is stored or a write fails.
#pragma once

#include <cstddef>

#include "platform/os.h"

namespace platform {

// How a write of everything ended: success, an error of the system, or a
// write that stored nothing, which the system reports as no error at all.
struct WriteOutcome {
  OsError error;
  bool stored_nothing = false;
  bool ok() const { return error.ok() && !stored_nothing; }
};

// Writes the `count` blocks to `file` in order, gathered into as few calls
// as the system takes. `blocks` is used up: on return it tells nothing.
WriteOutcome WriteAll(FileHandle file, Block* blocks, std::size_t count);

// Writes the `size` bytes at `data` to standard output.
WriteOutcome WriteAllToStdout(const void* data, std::size_t size);

// The exit code of a write that failed: kShortWriteCode for one that stored
// nothing, and otherwise the code of the system's error.
int ExitCodeFor(const WriteOutcome& outcome);

}  // namespace platform
