#include "tests/doubles/in_process_run.h"

#include "common/console.h"
#include "convert/driver.h"
#include "convert/read_list.h"
#include "list/list_entry.h"
#include "list/list_reader.h"
#include "tests/doubles/memory_os.h"
#include "tests/doubles/process_exit.h"

std::optional<int> RunWith(FaultOs& os, const std::function<void()>& body) {
  platform::UseToolOs(&os);
  std::optional<int> status;
  try {
    body();
  } catch (const ProcessExit& exit) {
    status = exit.status;
  }
  platform::UseToolOs(nullptr);
  if (status) {
    // The table and the held output went with the process; forget them as
    // the next run would.
    EntryTable = platform::EntryStore{};
    EntryCount = 0;
    ConsoleDiscard();
    os.CleanUp();
  }
  return status;
}

int RunConversionWith(FaultOs& os) {
  return RunWith(os, [] { RunConversion(); }).value_or(-1);
}

ReadOutcome ReadListFromMemory(const std::string& list, std::size_t read_size) {
  MemoryOs files;
  files.files[kListFileName] = list;
  files.read_size = read_size;
  FaultOs os(files);
  ReadOutcome outcome;
  outcome.status = RunWith(os, [&] {
    CreateEntryTable();
    ReadList();
    for (std::size_t slot = 1; slot <= EntryCount; ++slot) outcome.entries.push_back(EntryAt(slot));
    ReleaseList();
    ConsoleFlush();
  });
  outcome.console = os.console;
  return outcome;
}

namespace {

class CollectingSink final : public FindingSink {
 public:
  void Report(const Finding& finding) override { findings.push_back(finding); }
  std::vector<Finding> findings;
};

}  // namespace

CheckOutcome CheckListFromMemory(const std::string& list, std::size_t read_size,
                                 const std::vector<FaultPlan>& plans) {
  MemoryOs files;
  files.files[kListFileName] = list;
  files.read_size = read_size;
  FaultOs os(files);
  for (const FaultPlan& plan : plans) os.Plan(plan);
  CollectingSink sink;
  CheckOutcome outcome;
  RunWith(os, [&] {
    platform::OpenResult file = os.OpenForReading(kListFileName);
    outcome.error = CheckList(file.file, sink);
    os.Close(file.file);
  });
  outcome.findings = std::move(sink.findings);
  return outcome;
}
