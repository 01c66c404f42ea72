/*
 * Runs conversion and check code inside the test's own process and turns the exit that would end
 * it into a returned status. Every runner here goes through RunCatchingExit. The two that take a
 * list as a string put a MemoryOs under a FaultOs, so faults and reads go through one object, and
 * gather their results once the body has ended.
 */
#include "tests/doubles/in_process_run.h"

#include <cstring>
#include <memory>

#include "convert/conversion.h"
#include "convert/record_writer.h"
#include "list/list_entry.h"
#include "list/list_reader.h"
#include "tests/doubles/memory_os.h"
#include "tests/doubles/process_exit.h"

std::optional<int> RunCatchingExit(FaultOs& os, const std::function<void()>& body) {
  std::optional<int> status;
  try {
    body();
  } catch (const ProcessExit& exit) {
    status = exit.status;
  }
  // What the run held went with the process; a run that ended there took
  // its files and memory with it.
  if (status) os.CleanUp();
  return status;
}

std::optional<int> RunWith(FaultOs& os, const std::function<void()>& body) {
  platform::UseToolOs(&os);
  // A ProcessExit is caught inside this call, so the native system is put back below even when
  // `body` ends the run.
  std::optional<int> status = RunCatchingExit(os, body);
  platform::UseToolOs(nullptr);
  return status;
}

int RunConversionWith(FaultOs& os) {
  auto run = std::make_unique<Conversion>(os);
  // -1 stands for a run that returned without exiting.
  return RunCatchingExit(os, [&] { run->Run(); }).value_or(-1);
}

ReadOutcome ReadListFromMemory(const std::string& list, std::size_t read_size) {
  MemoryOs files;
  files.files[kListFileName] = list;
  files.read_size = read_size;
  FaultOs os(files);
  auto run = std::make_unique<Conversion>(os);
  ReadOutcome outcome;
  outcome.status = RunCatchingExit(os, [&] {
    run->CreateEntryTable();
    run->ReadList();
    run->WriteRecordFile();
    run->ReleaseList();
    run->console.Flush();
  });
  outcome.console = os.console;
  if (!outcome.status) {
    // operator[] makes an empty record file where the run wrote none, which gives zero entries
    // below.
    const std::string& records = files.files[kRecordFileName];
    outcome.entries.resize(records.size() / kRecordSize);
    // Lays the records straight over the entries, so a ListEntry must have the layout and size of
    // one record.
    std::memcpy(outcome.entries.data(), records.data(), outcome.entries.size() * kRecordSize);
  }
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
