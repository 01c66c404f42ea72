/*
 * Holds the list's records in one global table, opened before any slot is used; callers count
 * slots from 1, the store from 0, so slot 1 is index 0.
 */
#include "list/list_entry.h"

#include "common/fatal_stop.h"

platform::EntryStore EntryTable;
std::uint16_t EntryCount = 0;

void CreateEntryTable() {
  if (!EntryTable.Open(kTableSlots, kRecordSize)) {
    FatalStop(kOutOfMemoryCode, kSiteTableMemory);
  }
  EntryCount = 0;
}

ListEntry& NewEntry(std::size_t slot) {
  void* block = EntryTable.Start(slot - 1);
  if (block == nullptr) FatalStop(kOutOfMemoryCode, kSiteEntryMemory);
  return *static_cast<ListEntry*>(block);
}

void KeepEntry(std::size_t slot) { EntryTable.Keep(slot - 1); }

ListEntry EntryAt(std::size_t slot) {
  ListEntry entry;
  EntryTable.CopyOut(slot - 1, &entry);
  return entry;
}

void ReleaseList() {
  // Close is given the count, so it is zeroed only afterwards.
  EntryTable.Close(EntryCount);
  EntryCount = 0;
}
