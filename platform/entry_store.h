// Where the entries of a run are kept: numbered slots of fixed-size
// blocks, filled one after another. The program reaches the blocks only
// through the store. On most systems each block is one from the heap, and
// the caller fills it in place; on MS-DOS the blocks lie in DOS memory
// outside the program's 64 KiB segment, and the caller fills a copy in the
// segment that the store then puts in place.
#pragma once

#include <cstddef>

#include "platform/os.h"
#include "platform/write_all.h"

namespace platform {

class EntryStore {
 public:
  // A store that takes its memory from `os` and writes through it; it holds
  // nothing until Open.
  explicit EntryStore(Os& os) : os_(os) {}
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;

  // Makes the table for `slots` blocks of `block_size` bytes, every slot
  // empty. Returns false when its memory cannot be had.
  bool Open(std::size_t slots, std::size_t block_size);

  // Gives slot `slot` (from 0) a block of zero bytes, and returns where the
  // caller fills it until Keep; nullptr when the memory cannot be had.
  void* Start(std::size_t slot);

  // Keeps in slot `slot` what the caller wrote where Start said.
  void Keep(std::size_t slot);

  // Writes the blocks of slots 0 to count - 1 to `file`, in slot order,
  // and nothing else; a break from the keyboard is looked for before each
  // write.
  WriteOutcome WriteOut(FileHandle file, std::size_t count);

  // Releases the blocks of slots 0 to count - 1 in slot order, then the
  // table.
  void Close(std::size_t count);

 private:
  Os& os_;
  void* table_ = nullptr;  // what the platform keeps for each slot
  std::size_t block_size_ = 0;
};

}  // namespace platform
