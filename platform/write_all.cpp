#include "platform/write_all.h"

namespace platform {

WriteOutcome WriteAll(FileHandle file, Block* blocks, std::size_t count) {
  Os& os = CurrentOs();
  return detail::WriteEach(blocks, blocks + count, [&](const Block* from, std::size_t left) {
    return os.WriteBlocks(file, from, left);
  });
}

WriteOutcome WriteAllToStdout(const void* data, std::size_t size) {
  Os& os = CurrentOs();
  return WriteAllThrough(data, size, [&](const void* from, std::size_t left) {
    return os.WriteStdout(from, left);
  });
}

int ExitCodeFor(const WriteOutcome& outcome) {
  if (outcome.stored_nothing) return kShortWriteCode;
  return ExitCodeFor(outcome.error, Transfer::kWrite);
}

}  // namespace platform
