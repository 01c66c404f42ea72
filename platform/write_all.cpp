#include "platform/write_all.h"

namespace platform {

WriteOutcome WriteAll(Os& os, FileHandle file, Block* blocks, std::size_t count) {
  return detail::WriteEach(blocks, blocks + count, [&](const Block* from, std::size_t left) {
    return os.WriteBlocks(file, from, left);
  });
}

WriteOutcome WriteAllToStdout(Os& os, const void* data, std::size_t size) {
  return WriteAllThrough(data, size, [&](const void* from, std::size_t left) {
    return os.WriteStdout(from, left);
  });
}

int ExitCodeFor(const WriteOutcome& outcome) {
  if (outcome.stored_nothing) return kShortWriteCode;
  return ExitCodeFor(outcome.error, Transfer::kWrite);
}

}  // namespace platform
