// The writing pass: the entry table into BBSLIST.INF.
#include "convert/record_writer.h"

#include "common/fatal_stop.h"
#include "convert/conversion.h"

namespace {

[[noreturn]] void StopWriting(Console& console, platform::OsError error, CheckSite site) {
  FatalStop(console, platform::ExitCodeFor(error, platform::Transfer::kWrite), site);
}

}  // namespace

void Conversion::WriteRecordFile() {
  if (EntryCount == 0) return;
  // The file is opened before its room is asked and cut only after: the
  // room is that of the file system the name leads to, through its links,
  // with the old file where the open leaves it (an overlay copies a file
  // of a lower layer up into the writer's own, and fails there before
  // anything is lost when the copy cannot fit). Records that surely cannot
  // fit then stop the run with the old file as it was: a full disk would
  // leave it neither old nor new.
  platform::OpenResult file = os.OpenForRewriting(kRecordFileName);
  if (!file.error.ok()) StopWriting(console, file.error, kSiteRecordCreate);
  std::uint32_t room = os.RoomFor(file.file);
  if (room != platform::kUnknownRoom && room < EntryCount * std::uint32_t{kRecordSize}) {
    os.Abandon(file.file);
    FatalStop(console, platform::kShortWriteCode, kSiteRecordRoom);
  }
  platform::OsError cut = os.Cut(file.file);
  if (!cut.ok()) StopWriting(console, cut, kSiteRecordCreate);

  platform::WriteOutcome put = EntryTable.WriteOut(file.file, EntryCount);
  if (!put.ok()) FatalStop(console, platform::ExitCodeFor(put), kSiteRecordWrite);

  platform::OsError closed = os.Close(file.file);
  if (!closed.ok()) StopWriting(console, closed, kSiteRecordClose);
}
