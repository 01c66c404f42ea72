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

// On a terminal the list form shows '?' for what the terminal acts on, its
// own line ends kept; --decode shows the glyphs of an MS-DOS screen, and
// only CR LF ends a line; JSON is escaped already. Each says what it did.
TEST(Dump, OnATerminalShowsOnlyText) {
  struct Case {
    std::vector<std::string_view> args;
    platform::Device device;
    std::string out, note;
  };
  const std::string name = "\x1b]0;T\x07\xc2\x9b\n\x82";
  const std::string rest = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
  const Case cases[] = {
      {{}, platform::Device::kUtf8, "?]0;T???\x82\r\n" + rest, "are shown as ?"},
      {{}, platform::Device::kEightBit, "?]0;T?\xc2???\r\n" + rest, "are shown as ?"},
      {{}, platform::Device::kNone, name + "\r\n" + rest, ""},
      {{"--decode", "LIST"}, platform::Device::kUtf8,
       "\xe2\x86\x90]0;T\xe2\x80\xa2\xe2\x94\xac\xc2\xa2\xe2\x97\x99\xc3\xa9\r\n"
       "\xe2\x99\xaa" " ",
       "shown as the glyphs"},
      {{"--decode", "LIST"}, platform::Device::kNone,
       "\x1b]0;T\x07\xe2\x94\xac\xc2\xa2\n\xc3\xa9\r\n\r" + std::string(1, '\0'), ""},
      {{"--format", "json"}, platform::Device::kEightBit,
       "[\n  {\"name\": \"\\u001b]0;T\\u0007\\u252c\\u00a2\\n\\u00e9\"", "written as escapes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    MemoryOs files;
    files.files[kRecordFileName] = Record(name);
    files.files["LIST"] = name + std::string("\r\n\r\0", 4);
    FaultOs os(files);
    os.stdout_device = c.device;
    int status = -1;
    RunWith(os, [&] { status = RunDump(c.args); });
    EXPECT_EQ(status, 0) << os.errors;
    EXPECT_EQ(os.console.substr(0, c.out.size()), c.out);
    if (c.note.empty()) {
      EXPECT_EQ(os.errors, "");
    } else {
      EXPECT_NE(os.errors.find(c.note), std::string::npos) << os.errors;
      EXPECT_EQ(os.errors.find('\n'), os.errors.size() - 1) << "said once: " << os.errors;
    }
  }
}

}  // namespace
