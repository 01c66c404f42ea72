#include "list/list_entry.h"

#include <cstring>

#include "common/fatal_stop.h"
#include "platform/os.h"

ListEntry** EntryTable = nullptr;
std::uint16_t EntryCount = 0;

void CreateEntryTable() {
  void* table = platform::CurrentOs().Allocate(kTableSlots * sizeof(ListEntry*));
  if (table == nullptr) FatalStop(kOutOfMemoryCode, kSiteTableMemory);
  EntryTable = static_cast<ListEntry**>(table);
  std::memset(EntryTable, 0, kTableSlots * sizeof(ListEntry*));
  EntryCount = 0;
}

ListEntry& NewEntry(std::size_t slot) {
  void* block = platform::CurrentOs().Allocate(sizeof(ListEntry));
  if (block == nullptr) FatalStop(kOutOfMemoryCode, kSiteEntryMemory);
  std::memset(block, 0, sizeof(ListEntry));
  auto* entry = static_cast<ListEntry*>(block);
  EntryTable[slot - 1] = entry;
  return *entry;
}

void ReleaseList() {
  platform::Os& os = platform::CurrentOs();
  for (std::size_t slot = 1; slot <= EntryCount; ++slot) {
    os.Release(EntryTable[slot - 1]);
    EntryTable[slot - 1] = nullptr;
  }
  os.Release(EntryTable);
  EntryTable = nullptr;
  EntryCount = 0;
}
