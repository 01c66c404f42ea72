// The entry store on MS-DOS: the entries one after another in one DOS
// memory block outside the program's 64 KiB segment, which 512 entries
// would more than fill. The block is grown in place (AH=4Ah) as the list
// grows: one request of DOS for each entry would add a block header to each
// and walk DOS's chain of blocks from its start each time. An entry is
// filled in a copy in the segment and put in the block when it is kept;
// records go out straight from the block, some at a time: a call of DOS
// costs as much as thousands of instructions, and a write of a few
// records no more than one of a single record.
#include <cstdint>
#include <cstring>

#include "platform/dos/dos_call.h"
#include "platform/entry_store.h"

namespace platform {
namespace {

constexpr std::size_t kMostBlock = 512;
constexpr std::size_t kParagraph = 16;
// How many entries' room the block grows by at a time, where DOS has it:
// fewer requests, and never less room than one entry at a time would get.
constexpr std::size_t kGrowth = 16;
// The most bytes of records one write takes: few calls, and a break
// looked for before each is seen within a moment even on a floppy disk.
constexpr std::size_t kMostWrite = 16 * 1024;

std::uint8_t filling[kMostBlock];

struct EntryBlock {
  std::uint16_t segment = 0;  // of the DOS block, 0 before the first entry
  std::size_t entries = 0;    // the entries it has room for
  std::size_t slots = 0;
};
EntryBlock block;

// The segment of the entry in slot `slot`.
std::uint16_t SegmentOf(std::size_t slot, std::size_t block_size) {
  return static_cast<std::uint16_t>(block.segment + slot * (block_size / kParagraph));
}

// Asks DOS for room for `entries` entries: a block the first time, the
// same block grown in place later. False when DOS has not that much.
bool Room(std::size_t entries, std::size_t block_size) {
  dos::Registers r;
  r.ax = (block.segment == 0 ? dos::kAllocate : dos::kResize) << 8;
  r.bx = static_cast<std::uint16_t>(entries * (block_size / kParagraph));
  r.es = block.segment;
  dos::CallDos(r);
  if (r.carry) return false;
  if (block.segment == 0) block.segment = r.ax;
  block.entries = entries;
  return true;
}

}  // namespace

bool EntryStore::Open(std::size_t slots, std::size_t block_size) {
  if (block_size > kMostBlock || block_size % kParagraph != 0 ||
      slots * (block_size / kParagraph) > 0xFFFF) {
    return false;
  }
  block = EntryBlock{};
  block.slots = slots;
  table_ = &block;
  block_size_ = block_size;
  return true;
}

void* EntryStore::Start(std::size_t slot) {
  if (slot >= block.entries) {
    std::size_t wanted = slot + kGrowth < block.slots ? slot + kGrowth : block.slots;
    if (!Room(wanted, block_size_) && !Room(slot + 1, block_size_)) return nullptr;
  }
  std::memset(filling, 0, block_size_);
  return filling;
}

void EntryStore::Keep(std::size_t slot) {
  dos::CopyToSegment(SegmentOf(slot, block_size_), filling, block_size_);
}

void EntryStore::CopyOut(std::size_t slot, void* out) const {
  dos::CopyFromSegment(out, SegmentOf(slot, block_size_), block_size_);
}

WriteOutcome EntryStore::WriteOut(FileHandle file, std::size_t count) {
  Os& os = CurrentOs();
  std::size_t per_write = kMostWrite / block_size_;
  for (std::size_t first = 0; first < count; first += per_write) {
    os.PollBreak();
    std::size_t records = count - first < per_write ? count - first : per_write;
    std::uint16_t size = static_cast<std::uint16_t>(records * block_size_);
    dos::Registers r;
    r.ax = dos::kWrite << 8;
    r.bx = static_cast<std::uint16_t>(file);
    r.cx = size;
    r.ds = SegmentOf(first, block_size_);
    dos::CallDos(r);
    if (r.carry) return {dos::ErrorOf(r)};
    // A write that stores less than it was given is a full disk.
    if (r.ax < size) return {{}, true};
  }
  return {};
}

void EntryStore::Close(std::size_t) {
  if (block.segment != 0) {
    dos::Registers r;
    r.ax = dos::kFree << 8;
    r.es = block.segment;
    dos::CallDos(r);
  }
  block = EntryBlock{};
  table_ = nullptr;
}

}  // namespace platform
