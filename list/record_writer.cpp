#include "list/record_writer.h"

#include "common/fatal_stop.h"
#include "list/list_entry.h"
#include "platform/os.h"
#include "platform/write_all.h"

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
  platform::WriteOutcome put = platform::WriteAll(file.file, blocks, EntryCount);
  if (!put.ok()) FatalStop(platform::ExitCodeFor(put), kSiteRecordWrite);

  platform::OsError closed = os.Close(file.file);
  if (!closed.ok()) StopWriting(closed, kSiteRecordClose);
}
