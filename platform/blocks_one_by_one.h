// Blocks written one by one, for a system with no gathered write (MS-DOS,
// and Windows for ordinary files), as the seam's WriteBlocks asks.
#pragma once

#include <cstddef>

#include "platform/os.h"

namespace platform {

// Writes the `count` blocks in order with `write(data, size)`, one call of
// the system that may store fewer bytes than given. The first short or
// failed call ends it: returns the bytes stored, or the failure when none
// were.
template <class Write>
IoResult WriteBlocksOneByOne(const Block* blocks, std::size_t count, Write&& write) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    IoResult put = write(blocks[i].data, blocks[i].size);
    if (!put.error.ok()) return total > 0 ? IoResult{total, {}} : put;
    total += put.bytes;
    if (put.bytes < blocks[i].size) break;
  }
  return {total, {}};
}

}  // namespace platform
