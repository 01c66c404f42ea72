// The entry table of a run: its slots, filled one after another by the
// reading pass, and released once at the end.
#include "common/fatal_stop.h"
#include "convert/conversion.h"

void Conversion::CreateEntryTable() {
  if (!EntryTable.Open(kTableSlots, kRecordSize)) {
    FatalStop(console, kOutOfMemoryCode, kSiteTableMemory);
  }
  EntryCount = 0;
}

ListEntry& Conversion::NewEntry(std::size_t slot) {
  void* block = EntryTable.Start(slot - 1);
  if (block == nullptr) FatalStop(console, kOutOfMemoryCode, kSiteEntryMemory);
  return *static_cast<ListEntry*>(block);
}

void Conversion::KeepEntry(std::size_t slot) { EntryTable.Keep(slot - 1); }

void Conversion::ReleaseList() {
  EntryTable.Close(EntryCount);
  EntryCount = 0;
}
