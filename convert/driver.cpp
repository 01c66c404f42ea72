#include "convert/driver.h"

#include "common/console.h"
#include "common/fatal_stop.h"
#include "convert/read_list.h"
#include "convert/record_writer.h"
#include "list/list_entry.h"
#include "list/list_reader.h"
#include "platform/os.h"

void RunConversion() {
  platform::Os& os = platform::CurrentOs();
  os.CatchBreak();

  // The only place where a missing or unreadable list is reported.
  platform::OpenResult list = os.OpenForReading(kListFileName);
  if (!list.error.ok()) {
    ConsoleWriteCheckedLine(
        "Please make sure that BBSLIST.DAT is in the current directory",
        kSiteMissingListMessage);
    EndRun(1);
  }
  platform::OsError closed = os.Close(list.file);
  if (!closed.ok()) {
    FatalStop(platform::ExitCodeFor(closed, platform::Transfer::kWrite),
              kSiteListTestClose);
  }

  CreateEntryTable();
  ReadList();
  WriteRecordFile();
  ReleaseList();

  ConsoleWriteCheckedLine("Done!", kSiteDoneMessage);
  EndRun(0);
}
