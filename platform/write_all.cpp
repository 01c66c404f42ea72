#include "platform/write_all.h"

namespace platform {
namespace {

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

}  // namespace

WriteOutcome WriteAll(FileHandle file, Block* blocks, std::size_t count) {
  Os& os = CurrentOs();
  return WriteEach(blocks, blocks + count, [&](const Block* from, std::size_t left) {
    return os.WriteBlocks(file, from, left);
  });
}

WriteOutcome WriteAllToStdout(const void* data, std::size_t size) {
  Os& os = CurrentOs();
  Block block{data, size};
  return WriteEach(&block, &block + 1, [&](const Block* from, std::size_t) {
    return os.WriteStdout(from->data, from->size);
  });
}

int ExitCodeFor(const WriteOutcome& outcome) {
  if (outcome.stored_nothing) return kShortWriteCode;
  return ExitCodeFor(outcome.error, Transfer::kWrite);
}

}  // namespace platform
