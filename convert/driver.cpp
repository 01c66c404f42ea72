// The driver: the run as one fixed sequence, and the two messages that
// frame it.
#include "common/fatal_stop.h"
#include "convert/conversion.h"

Conversion::Conversion(platform::Os& os) : os(os), console(os), EntryTable(os) {}

void Conversion::Run() {
  os.CatchBreak();

  // The only place where a missing or unreadable list is reported.
  platform::OpenResult list = os.OpenForReading(kListFileName);
  if (!list.error.ok()) {
    console.WriteCheckedLine(
        "Please make sure that BBSLIST.DAT is in the current directory",
        kSiteMissingListMessage);
    EndRun(console, 1);
  }
  platform::OsError closed = os.Close(list.file);
  if (!closed.ok()) {
    FatalStop(console, platform::ExitCodeFor(closed, platform::Transfer::kWrite),
              kSiteListTestClose);
  }

  CreateEntryTable();
  ReadList();
  WriteRecordFile();
  ReleaseList();

  console.WriteCheckedLine("Done!", kSiteDoneMessage);
  EndRun(console, 0);
}
