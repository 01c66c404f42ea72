// The entry store on MS-DOS: each entry in a DOS memory block of its own,
// outside the program's 64 KiB segment, which 512 entries would more than
// fill. The table holds the blocks' segment numbers; an entry is filled in
// a copy in the segment and put in its block when it is kept, and records
// go out through a buffer in the segment, many to a write.
#include <cstdint>
#include <cstring>

#include "platform/dos/dos_call.h"
#include "platform/entry_store.h"

namespace platform {
namespace {

constexpr std::size_t kMostSlots = 512;
constexpr std::size_t kMostBlock = 512;
constexpr std::size_t kParagraph = 16;

std::uint16_t segments[kMostSlots];
std::uint8_t filling[kMostBlock];
std::uint8_t outgoing[8 * kMostBlock];

std::uint16_t* Segments(void* table) { return static_cast<std::uint16_t*>(table); }

}  // namespace

bool EntryStore::Open(std::size_t slots, std::size_t block_size) {
  if (slots > kMostSlots || block_size > kMostBlock || block_size % kParagraph != 0) {
    return false;
  }
  std::memset(segments, 0, sizeof segments);
  table_ = segments;
  block_size_ = block_size;
  return true;
}

void* EntryStore::Start(std::size_t slot) {
  dos::Registers r;
  r.ax = dos::kAllocate << 8;
  r.bx = static_cast<std::uint16_t>(block_size_ / kParagraph);
  dos::CallDos(r);
  if (r.carry) return nullptr;
  Segments(table_)[slot] = r.ax;
  std::memset(filling, 0, block_size_);
  return filling;
}

void EntryStore::Keep(std::size_t slot) {
  dos::CopyToSegment(Segments(table_)[slot], filling, block_size_);
}

void EntryStore::CopyOut(std::size_t slot, void* out) const {
  dos::CopyFromSegment(out, Segments(table_)[slot], block_size_);
}

WriteOutcome EntryStore::WriteOut(FileHandle file, std::size_t count) {
  std::size_t per_write = sizeof outgoing / block_size_;
  for (std::size_t first = 0; first < count; first += per_write) {
    std::size_t records = count - first < per_write ? count - first : per_write;
    for (std::size_t i = 0; i < records; ++i) {
      dos::CopyFromSegment(outgoing + i * block_size_, Segments(table_)[first + i], block_size_);
    }
    Block block{outgoing, records * block_size_};
    WriteOutcome outcome = WriteAll(file, &block, 1);
    if (!outcome.ok()) return outcome;
  }
  return {};
}

void EntryStore::Close(std::size_t count) {
  for (std::size_t slot = 0; slot < count; ++slot) {
    dos::Registers r;
    r.ax = dos::kFree << 8;
    r.es = Segments(table_)[slot];
    dos::CallDos(r);
  }
  table_ = nullptr;
}

}  // namespace platform
