// bbslist-import's --output and bbslist-check's failures, made to happen in
// the double: whatever fails, the old file stays as it was, no new file is
// left beside it, and the status and the message say so.
#include "app/import.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/check.h"
#include "tests/doubles/fault_os.h"
#include "tests/doubles/in_process_run.h"
#include "tests/doubles/memory_os.h"

namespace {

const std::string kOld = "the old list\r\n";
const std::string kInput = "Alpha\n2\n3\n4\n5\n6\n7\n8\n";
const std::string kList = "Alpha\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";

struct ImportRun {
  int status = -1;
  std::string out;
  std::string errors;
  std::map<std::string, std::string> files;
};

ImportRun Import(const std::vector<FaultPlan>& faults, std::map<std::string, std::string> files = {},
           std::string input = kInput) {
  MemoryOs memory;
  memory.files = std::move(files);
  memory.files["list.txt"] = input;
  memory.files["OUT.DAT"] = kOld;
  FaultOs os(memory);
  for (const FaultPlan& fault : faults) os.Plan(fault);
  ImportRun run;
  std::vector<std::string_view> args = {"--output", "OUT.DAT", "list.txt"};
  RunWith(os, [&] { run.status = RunImport(args); });
  run.out = os.console;
  run.errors = os.errors;
  run.files = memory.files;
  run.files.erase("list.txt");
  return run;
}

TEST(ImportOutput, ReplacesTheFileWhole) {
  ImportRun run = Import({});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.DAT", kList}}));
}

TEST(ImportOutput, TakesTheNextFreeNameForTheNewFile) {
  ImportRun run = Import({}, {{"OUT.DAT.import-1.tmp", "someone else's"}});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.files, (std::map<std::string, std::string>{
                           {"OUT.DAT", kList}, {"OUT.DAT.import-1.tmp", "someone else's"}}));
}

TEST(ImportOutput, LeavesTheOldFileOnEveryFailure) {
  using enum Op;
  using enum Fault;
  struct Case {
    const char* what;
    FaultPlan fault;
    const char* message;
  };
  const Case cases[] = {
      {"the new file cannot be made", {kCreateNew, 1, kAccessDenied},
       "cannot create OUT.DAT.import-1.tmp beside OUT.DAT: "},
      {"the disk is full", {kWriteBlocks, 1, kDiskFull}, "cannot write OUT.DAT: "},
      {"a write stores nothing", {kWriteBlocks, 1, kIoFault, true, 0},
       "cannot write OUT.DAT: the disk is full: a write stored nothing"},
      {"a write stores a part, then the disk is full", {kWriteBlocks, 2, kDiskFull},
       "cannot write OUT.DAT: "},
      {"the close fails", {kClose, 2, kIoFault}, "cannot write OUT.DAT: "},
      {"the rename fails", {kRename, 1, kAccessDenied}, "cannot write OUT.DAT: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FaultPlan> faults = {c.fault};
    // The write that stores a part and then fails needs the part first.
    if (c.fault.op == kWriteBlocks && c.fault.nth == 2) faults.push_back({kWriteBlocks, 1, kIoFault, true, 10});
    ImportRun run = Import(faults);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.DAT", kOld}}));
    EXPECT_EQ(run.errors.rfind(std::string("bbslist-import: ") + c.message, 0), 0u) << run.errors;
  }
}

TEST(ImportOutput, WritesNothingForAnInputError) {
  ImportRun run = Import({}, {}, "Price \xe2\x82\xac" "5\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.DAT", kOld}}));
  EXPECT_EQ(run.errors.rfind("list.txt:1:7: error: entry 1, name: ", 0), 0u) << run.errors;
}

TEST(ImportInput, AFailedReadIsAnError) {
  MemoryOs memory;
  memory.files["list.txt"] = kInput;
  FaultOs os(memory);
  os.Plan({Op::kRead, 1, Fault::kIoFault});
  int status = -1;
  std::vector<std::string_view> args = {"list.txt"};
  RunWith(os, [&] { status = RunImport(args); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(os.console, "");
  EXPECT_EQ(os.errors.rfind("bbslist-import: cannot read list.txt: ", 0), 0u) << os.errors;
}

TEST(Check, AFailedReadOrOutputIsStatusTwo) {
  for (Op op : {Op::kRead, Op::kStdout}) {
    MemoryOs memory;
    memory.files["BBSLIST.DAT"] = "Z\xc3\xbcrich\r\n";
    FaultOs os(memory);
    os.Plan({op, 1, Fault::kIoFault});
    int status = -1;
    RunWith(os, [&] { status = RunCheck({}); });
    EXPECT_EQ(status, 2);
    const char* message = op == Op::kRead ? "bbslist-check: cannot read BBSLIST.DAT: "
                                          : "bbslist-check: cannot write standard output: ";
    EXPECT_EQ(os.errors.rfind(message, 0), 0u) << os.errors;
  }
}

}  // namespace
