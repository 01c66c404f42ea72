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

namespace detail {

// Writes blocks [next, end) with `write`, a call that takes some blocks and
// says how many bytes it stored, moving on past what each call stored, which
// may end inside a block. Empty blocks are passed over: a call with nothing
// to store would look like one that stored nothing.
template <class Write>
WriteOutcome WriteEach(Block* next, Block* const end, Write&& write) {
  for (;;) {
    while (next != end && next->size == 0) ++next;
    if (next == end) return {};
    IoResult put = write(next, static_cast<std::size_t>(end - next));
    if (!put.error.ok()) return {put.error};
    if (put.bytes == 0) return {{}, true};
    for (std::size_t stored = put.bytes; stored > 0;) {
      if (stored >= next->size) {
        stored -= next->size;
        ++next;
      } else {
        next->data = static_cast<const char*>(next->data) + stored;
        next->size -= stored;
        stored = 0;
      }
    }
  }
}

}  // namespace detail

// Writes the `size` bytes at `data` with `write(data, size)`, a call that
// may store fewer bytes than given, until all are stored or one fails.
template <class Write>
WriteOutcome WriteAllThrough(const void* data, std::size_t size, Write&& write) {
  Block block{data, size};
  return detail::WriteEach(&block, &block + 1, [&](const Block* from, std::size_t) {
    return write(from->data, from->size);
  });
}

// Writes the `count` blocks to `file` through `os` in order, gathered into
// as few calls as the system takes. `blocks` is used up: on return it tells
// nothing.
WriteOutcome WriteAll(Os& os, FileHandle file, Block* blocks, std::size_t count);

// Writes the `size` bytes at `data` to the standard output of `os`.
WriteOutcome WriteAllToStdout(Os& os, const void* data, std::size_t size);

// The exit code of a write that failed: kShortWriteCode for one that stored
// nothing, and otherwise the code of the system's error.
int ExitCodeFor(const WriteOutcome& outcome);

}  // namespace platform
