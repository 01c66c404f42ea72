// The entry store on MS-DOS: the entries one after another in DOS memory
// blocks outside the program's 64 KiB segment, which 512 entries would
// more than fill. When the entries so far fill the blocks, the next block
// is the largest that DOS has free, or as much of it as the rest of the
// slots can need: whatever DOS's strategy of allocation (first, best or
// last fit) and wherever the free memory lies (in holes below the program
// that a resident program left, say), the run takes all that DOS has
// before it gives up, and a whole list fits in one block wherever DOS has
// one large enough. One request of DOS for each entry would instead add a
// block header to each and walk DOS's chain of blocks from its start each
// time; a block grown in place stops at the first block above it. An entry
// is filled in a copy in the segment and put in its block when it is kept;
// records go out straight from the blocks, some at a time: a call of DOS
// costs as much as thousands of instructions, and a write of a few records
// no more than one of a single record.
#include <cstdint>
#include <cstring>

#include "platform/dos/dos_call.h"
#include "platform/entry_store.h"

namespace platform {
namespace {

constexpr std::size_t kMostBlock = 512;
constexpr std::size_t kParagraph = 16;
// The most blocks the entries take: each is the largest DOS has left, so
// more than a few are found only in memory broken into pieces smaller than
// most lists.
constexpr std::size_t kMostPieces = 8;
// The most bytes of records one write takes: few calls, and a break
// looked for before each is seen within a moment even on a floppy disk.
constexpr std::size_t kMostWrite = 16 * 1024;

std::uint8_t filling[kMostBlock];

// A DOS block and the first slot it holds; it holds the slots up to the
// next piece's first, or up to `entries` for the last.
struct Piece {
  std::uint16_t segment;
  std::uint16_t first;
};

struct EntryBlocks {
  Piece pieces[kMostPieces];
  std::size_t count = 0;    // of pieces
  std::size_t entries = 0;  // the slots they have room for
  std::size_t slots = 0;
};
EntryBlocks blocks;

// The piece that holds slot `slot`.
const Piece& PieceOf(std::size_t slot) {
  std::size_t i = blocks.count - 1;
  while (blocks.pieces[i].first > slot) --i;
  return blocks.pieces[i];
}

// The segment of the entry in slot `slot`.
std::uint16_t SegmentOf(std::size_t slot, std::size_t block_size) {
  const Piece& piece = PieceOf(slot);
  return static_cast<std::uint16_t>(piece.segment +
                                    (slot - piece.first) * (block_size / kParagraph));
}

// The slot after the last of the piece that holds `slot`.
std::size_t EndOf(std::size_t slot) {
  const Piece* next = &PieceOf(slot) + 1;
  return next < blocks.pieces + blocks.count ? next->first : blocks.entries;
}

// Asks DOS for a block for the slots from `slot` on: the largest block DOS
// has, or as much as the rest of the slots need. False when DOS has not
// room for one entry.
bool MoreRoom(std::size_t slot, std::size_t block_size) {
  if (blocks.count == kMostPieces) return false;
  std::size_t per_entry = block_size / kParagraph;
  dos::Registers r;
  r.ax = dos::kAllocate << 8;
  r.bx = 0xFFFF;  // more than DOS ever has: it answers with its largest
  dos::CallDos(r);
  std::size_t entries = r.bx / per_entry;
  if (entries > blocks.slots - slot) entries = blocks.slots - slot;
  if (entries == 0) return false;
  r = dos::Registers{};
  r.ax = dos::kAllocate << 8;
  r.bx = static_cast<std::uint16_t>(entries * per_entry);
  dos::CallDos(r);
  if (r.carry) return false;
  blocks.pieces[blocks.count++] = {r.ax, static_cast<std::uint16_t>(slot)};
  blocks.entries = slot + entries;
  return true;
}

}  // namespace

bool EntryStore::Open(std::size_t slots, std::size_t block_size) {
  if (block_size > kMostBlock || block_size % kParagraph != 0 ||
      slots * (block_size / kParagraph) > 0xFFFF) {
    return false;
  }
  blocks = EntryBlocks{};
  blocks.slots = slots;
  table_ = &blocks;
  block_size_ = block_size;
  return true;
}

void* EntryStore::Start(std::size_t slot) {
  if (slot >= blocks.entries && !MoreRoom(slot, block_size_)) return nullptr;
  std::memset(filling, 0, block_size_);
  return filling;
}

void EntryStore::Keep(std::size_t slot) {
  dos::CopyToSegment(SegmentOf(slot, block_size_), filling, block_size_);
}

WriteOutcome EntryStore::WriteOut(FileHandle file, std::size_t count) {
  std::size_t per_write = kMostWrite / block_size_;
  for (std::size_t first = 0, records; first < count; first += records) {
    os_.PollBreak();
    // As many as one write takes, of one block.
    std::size_t end = EndOf(first);
    if (end > count) end = count;
    records = end - first < per_write ? end - first : per_write;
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
  for (std::size_t i = 0; i < blocks.count; ++i) {
    dos::Registers r;
    r.ax = dos::kFree << 8;
    r.es = blocks.pieces[i].segment;
    dos::CallDos(r);
  }
  blocks = EntryBlocks{};
  table_ = nullptr;
}

}  // namespace platform
