// bbslist-dump's failures that a file system cannot be made to produce
// everywhere: a read that fails midway and standard output that fails.
#include "app/dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/record_writer.h"
#include "tests/doubles/expected_record.h"
#include "tests/doubles/fault_os.h"
#include "tests/doubles/in_process_run.h"
#include "tests/doubles/memory_os.h"

namespace {

std::string Record(const std::string& name) { return ExpectedRecord({name}); }

struct DumpRun {
  int status;
  std::string out;
  std::string errors;
};

DumpRun Dump(const std::vector<std::string_view>& args, const std::vector<FaultPlan>& faults,
             std::size_t read_size = 512) {
  MemoryOs files;
  files.files[kRecordFileName] = Record("One") + Record("Two") + Record("Three");
  files.read_size = read_size;
  FaultOs os(files);
  for (const FaultPlan& fault : faults) os.Plan(fault);
  int status = -1;
  RunWith(os, [&] { status = RunDump(args); });
  return {status, os.console, os.errors};
}

TEST(Dump, ReadFailureKeepsTheRecordsBeforeIt) {
  DumpRun dat = Dump({}, {{Op::kRead, 3, Fault::kIoFault}});
  EXPECT_EQ(dat.status, 1);
  EXPECT_EQ(dat.out, "One\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nTwo\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_NE(dat.errors.find("BBSLIST.INF: cannot read record 3: "), std::string::npos)
      << dat.errors;

  // Reads of 100 bytes: the failure comes inside the second record.
  DumpRun json = Dump({"--format", "json"}, {{Op::kRead, 8, Fault::kIoFault}}, 100);
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out.substr(0, 17), "[\n  {\"name\": \"One");
  EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n") << "the array is closed";
  EXPECT_EQ(json.out.find("Two"), std::string::npos);
}

TEST(Dump, FailedStandardOutputIsReported) {
  for (const FaultPlan& fault : {FaultPlan{Op::kStdout, 1, Fault::kDiskFull},
                                 FaultPlan{Op::kStdout, 1, Fault::kIoFault, true, 0}}) {
    DumpRun run = Dump({}, {fault});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.rfind("bbslist-dump: cannot write standard output: ", 0), 0u)
        << run.errors;
  }
}

}  // namespace
