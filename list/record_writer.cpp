#include "list/record_writer.h"

#include "common/fatal_stop.h"
#include "list/list_entry.h"
#include "platform/os.h"

namespace {

[[noreturn]] void StopWriting(platform::OsError error, CheckSite site) {
  FatalStop(platform::ExitCodeFor(error, platform::Transfer::kWrite), site);
}

}  // namespace

void WriteRecordFile() {
  if (EntryCount == 0) return;
  platform::Os& os = platform::CurrentOs();
  platform::OpenResult file = os.CreateForWriting(kRecordFileName);
  if (!file.error.ok()) StopWriting(file.error, kSiteRecordCreate);

  // The entries' own blocks go out as they are, gathered into as few writes
  // as the system takes; no image of the file is built.
  platform::Block blocks[kTableSlots];
  for (std::size_t i = 0; i < EntryCount; ++i) {
    blocks[i] = {EntryTable[i], kRecordSize};
  }
  platform::Block* next = blocks;
  platform::Block* const end = blocks + EntryCount;
  while (next != end) {
    platform::IoResult put =
        os.WriteBlocks(file.file, next, static_cast<std::size_t>(end - next));
    if (!put.error.ok()) StopWriting(put.error, kSiteRecordWrite);
    if (put.bytes == 0) FatalStop(kShortWriteCode, kSiteRecordWrite);
    // Go on after what was stored, which may end inside a record.
    for (std::size_t stored = put.bytes; stored > 0;) {
      if (stored >= next->size) {
        stored -= next->size;
        ++next;
      } else {
        next->data = static_cast<const char*>(next->data) + stored;
        next->size -= stored;
        stored = 0;
      }
    }
  }

  platform::OsError closed = os.Close(file.file);
  if (!closed.ok()) StopWriting(closed, kSiteRecordClose);
}
