// The entry store where the program reaches all memory by address: a heap
// block for each entry, filled in place, and a table of their addresses.
#include <cstring>

#include "platform/entry_store.h"

namespace platform {
namespace {

// How many blocks one gathered write is given at most.
constexpr std::size_t kGathered = 512;

}  // namespace

bool EntryStore::Open(std::size_t slots, std::size_t block_size) {
  void* table = os_.Allocate(slots * sizeof(void*));
  if (table == nullptr) return false;
  std::memset(table, 0, slots * sizeof(void*));
  table_ = table;
  block_size_ = block_size;
  return true;
}

void* EntryStore::Start(std::size_t slot) {
  void* block = os_.Allocate(block_size_);
  if (block == nullptr) return nullptr;
  std::memset(block, 0, block_size_);
  static_cast<void**>(table_)[slot] = block;
  return block;
}

void EntryStore::Keep(std::size_t) {}  // filled in place already

WriteOutcome EntryStore::WriteOut(FileHandle file, std::size_t count) {
  // The entries' own blocks go out as they are, gathered into as few writes
  // as the system takes; no image of the file is built.
  Block blocks[kGathered];
  void** table = static_cast<void**>(table_);
  for (std::size_t first = 0; first < count; first += kGathered) {
    std::size_t gathered = count - first < kGathered ? count - first : kGathered;
    os_.PollBreak();
    for (std::size_t i = 0; i < gathered; ++i) blocks[i] = {table[first + i], block_size_};
    WriteOutcome outcome = WriteAll(os_, file, blocks, gathered);
    if (!outcome.ok()) return outcome;
  }
  return {};
}

void EntryStore::Close(std::size_t count) {
  void** table = static_cast<void**>(table_);
  for (std::size_t slot = 0; slot < count; ++slot) {
    os_.Release(table[slot]);
    table[slot] = nullptr;
  }
  os_.Release(table_);
  table_ = nullptr;
}

}  // namespace platform
