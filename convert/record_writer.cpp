#include "convert/record_writer.h"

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
  // Records that surely cannot fit the disk stop the run before the old
  // record file is cut: a full disk would leave it neither old nor new.
  std::uint32_t room = os.RoomFor(kRecordFileName);
  if (room != platform::kUnknownRoom && room < EntryCount * std::uint32_t{kRecordSize}) {
    FatalStop(platform::kShortWriteCode, kSiteRecordRoom);
  }
  platform::OpenResult file = os.CreateForWriting(kRecordFileName);
  if (!file.error.ok()) StopWriting(file.error, kSiteRecordCreate);

  platform::WriteOutcome put = EntryTable.WriteOut(file.file, EntryCount);
  if (!put.ok()) FatalStop(platform::ExitCodeFor(put), kSiteRecordWrite);

  platform::OsError closed = os.Close(file.file);
  if (!closed.ok()) StopWriting(closed, kSiteRecordClose);
}
