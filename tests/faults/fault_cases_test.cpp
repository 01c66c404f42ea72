// Every checked operation made to fail, on a real folder: the run must stop
// with the right line and status, keep what it already wrote, and never say
// "Done!". The unchecked operations must not stop it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/doubles/expected_record.h"
#include "tests/doubles/fault_os.h"
#include "tests/doubles/in_process_run.h"
#include "tests/doubles/scratch_dir.h"

namespace {

std::string Group(const std::string& name) {
  return name + "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";
}

// Name, then Line2 to Line8 each holding its one digit, as Group lists it.
std::string Record(const std::string& name) {
  return ExpectedRecord({name, "2", "3", "4", "5", "6", "7", "8"});
}

const std::string kList = Group("E1") + Group("E2") + Group("E3");
const std::string kRecords = Record("E1") + Record("E2") + Record("E3");
const std::string kOld = "an old record file";
const std::string kFound3 = "Found: E1\r\nFound: E2\r\nFound: E3\r\n";
const std::string kMissing =
    "Please make sure that BBSLIST.DAT is in the current directory\r\n";

std::string Stop(int code, const char* location) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %s.\r\n", code, location);
  return line;
}

// What BBSLIST.INF holds after the run.
enum class Disk { kUntouched, kComplete, kPrefix };

struct FaultCase {
  const char* what;
  std::vector<FaultPlan> faults;
  int status;
  std::string console;
  Disk disk;
  std::size_t prefix = 0;  // with kPrefix: how many bytes of the records
  std::optional<std::string> list = kList;
  std::uint32_t room = platform::kUnknownRoom;  // what the disk has for the records
};

FaultPlan Short(Op op, int nth, std::size_t stored) {
  return {op, nth, Fault::kIoFault, true, stored};
}

std::vector<FaultCase> Cases() {
  using enum Op;
  using enum Fault;
  std::string many;
  for (int i = 0; i < 513; ++i) many += Group("E");
  std::string found_many;
  for (int i = 0; i < 512; ++i) found_many += "Found: E\r\n";
  return {
      // The driver's test open and close.
      {"first open, not found", {{kOpen, 1, kNotFound}}, 1, kMissing, Disk::kUntouched},
      {"first open, denied", {{kOpen, 1, kAccessDenied}}, 1, kMissing, Disk::kUntouched},
      {"first open, no handle", {{kOpen, 1, kTooManyFiles}}, 1, kMissing, Disk::kUntouched},
      {"missing-list message", {{kStdout, 1, kAccessDenied}}, 5, Stop(5, "0001:0020"),
       Disk::kUntouched, 0, std::nullopt},
      {"test close, fault", {{kClose, 1, kIoFault}}, 29, Stop(29, "0001:0010"), Disk::kUntouched},
      {"test close, disk full", {{kClose, 1, kDiskFull}}, 101, Stop(101, "0001:0010"),
       Disk::kUntouched},
      // Memory.
      {"table memory", {{kAllocate, 1}}, 203, Stop(203, "0002:0010"), Disk::kUntouched},
      {"first entry memory", {{kAllocate, 2}}, 203, Stop(203, "0002:0020"), Disk::kUntouched},
      {"third entry memory", {{kAllocate, 4}}, 203,
       "Found: E1\r\nFound: E2\r\n" + Stop(203, "0002:0020"), Disk::kUntouched},
      // The reading pass.
      {"second open: no entries, no file", {{kOpen, 2, kAccessDenied}}, 0, "Done!\r\n",
       Disk::kUntouched},
      {"first read, fault", {{kRead, 1, kIoFault}}, 30, Stop(30, "0003:0010"), Disk::kUntouched},
      {"first read, denied", {{kRead, 1, kAccessDenied}}, 5, Stop(5, "0003:0010"),
       Disk::kUntouched},
      {"read at the end", {{kRead, 2, kIoFault}}, 30, kFound3 + Stop(30, "0003:0010"),
       Disk::kUntouched},
      {"list close is unchecked", {{kClose, 2, kIoFault}}, 0, kFound3 + "Done!\r\n",
       Disk::kComplete},
      {"too-many message", {{kStdout, 1, kDiskFull}}, 101, Stop(101, "0003:0020"),
       Disk::kUntouched, 0, many},
      // The writing pass.
      {"create, denied", {{kCreate, 1, kAccessDenied}}, 5, kFound3 + Stop(5, "0004:0010"),
       Disk::kUntouched},
      {"create, no handle", {{kCreate, 1, kTooManyFiles}}, 4, kFound3 + Stop(4, "0004:0010"),
       Disk::kUntouched},
      {"create, not found", {{kCreate, 1, kNotFound}}, 2, kFound3 + Stop(2, "0004:0010"),
       Disk::kUntouched},
      {"cut, denied", {{kCut, 1, kAccessDenied}}, 5, kFound3 + Stop(5, "0004:0010"),
       Disk::kUntouched},
      {"first write, disk full", {{kWriteBlocks, 1, kDiskFull}}, 101,
       kFound3 + Stop(101, "0004:0020"), Disk::kPrefix, 0},
      {"first write stores nothing", {Short(kWriteBlocks, 1, 0)}, 101,
       kFound3 + Stop(101, "0004:0020"), Disk::kPrefix, 0},
      {"fault after a short write", {Short(kWriteBlocks, 1, 700), {kWriteBlocks, 2, kIoFault}},
       29, kFound3 + Stop(29, "0004:0020"), Disk::kPrefix, 700},
      {"nothing stored after two records", {Short(kWriteBlocks, 1, 1024), Short(kWriteBlocks, 2, 0)},
       101, kFound3 + Stop(101, "0004:0020"), Disk::kPrefix, 1024},
      {"record close, fault", {{kClose, 3, kIoFault}}, 29, kFound3 + Stop(29, "0004:0030"),
       Disk::kComplete},
      {"record close, disk full", {{kClose, 3, kDiskFull}}, 101,
       kFound3 + Stop(101, "0004:0030"), Disk::kComplete},
      // Standard output at the end: the pending "Found: " lines and "Done!".
      {"done message, disk full", {{kStdout, 1, kDiskFull}}, 101, Stop(101, "0001:0030"),
       Disk::kComplete},
      {"done message, fault", {{kStdout, 1, kIoFault}}, 29, Stop(29, "0001:0030"),
       Disk::kComplete},
      {"done message stored in part, then fault",
       {Short(kStdout, 1, 10), {kStdout, 2, kIoFault}}, 29,
       kFound3.substr(0, 10) + Stop(29, "0001:0030"), Disk::kComplete},
      {"done message stored in part, then continued", {Short(kStdout, 1, 10)}, 0,
       kFound3 + "Done!\r\n", Disk::kComplete},
      {"too many entries", {}, 1,
       found_many + "Too many entries in BBSLIST.DAT (at most 512)\r\n", Disk::kUntouched, 0,
       many},
      // A break from the keyboard: one poll before each entry, then one
      // before the write of the records. The held lines are dropped.
      {"break before the first entry", {{kPollBreak, 1}}, 255, "", Disk::kUntouched},
      {"break before the third entry", {{kPollBreak, 3}}, 255, "", Disk::kUntouched},
      {"break before the records", {{kPollBreak, 4}}, 255, "", Disk::kPrefix, 0},
      // The room of the disk, the old file's blocks counted in.
      {"records that cannot fit", {}, 101, kFound3 + Stop(101, "0004:0008"), Disk::kUntouched,
       0, kList, 3 * 512 - 1},
      {"records that just fit", {}, 0, kFound3 + "Done!\r\n", Disk::kComplete, 0, kList,
       3 * 512},
  };
}

TEST(Faults, EachCheckedOperation) {
  for (const FaultCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    if (c.list) dir.Write("BBSLIST.DAT", *c.list);
    dir.Write("BBSLIST.INF", kOld);
    FaultOs os(platform::NativeToolOs());
    for (const FaultPlan& fault : c.faults) os.Plan(fault);
    os.room = c.room;

    int status = RunConversionWith(os);

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(os.console, c.console);
    std::optional<std::string> inf = dir.Read("BBSLIST.INF");
    ASSERT_TRUE(inf.has_value()) << "BBSLIST.INF was removed";
    switch (c.disk) {
      case Disk::kUntouched: EXPECT_EQ(*inf, kOld); break;
      case Disk::kComplete: EXPECT_EQ(*inf, kRecords); break;
      case Disk::kPrefix: EXPECT_EQ(*inf, kRecords.substr(0, c.prefix)); break;
    }
    EXPECT_TRUE(dir.Read("BBSLIST.DAT") == c.list) << "the list was changed";
  }
}

// Each run holds its own table and its own held-back output: a run that a
// break ends with three entries made and their lines held back leaves the
// next run in the same process nothing of them.
TEST(Faults, ARunCutShortLeavesTheNextRunNothing) {
  ScratchDir dir;
  dir.Write("BBSLIST.DAT", kList);
  FaultOs cut(platform::NativeToolOs());
  cut.Plan({Op::kPollBreak, 4});
  ASSERT_EQ(RunConversionWith(cut), 255);
  ASSERT_EQ(cut.console, "");

  FaultOs next(platform::NativeToolOs());
  EXPECT_EQ(RunConversionWith(next), 0);
  EXPECT_EQ(next.console, kFound3 + "Done!\r\n");
  EXPECT_EQ(dir.Read("BBSLIST.INF"), kRecords);
}

}  // namespace

namespace {

// On a device, a byte of a name that the device acts on is shown as '?',
// each line goes out at its end, and the run says once on standard error
// that it showed a '?'; the record keeps every byte. Elsewhere the name is
// shown as it is, and the run takes one write.
TEST(Faults, NamesOnADevice) {
  const std::string name = "\x1b[2J\x07" "Caf\x82\x7f\x9b!";
  const std::string shown = "?[2J?Caf\x82?\x9b!";
  struct Case {
    platform::Device device;
    std::string first, second;  // the names as shown
    int writes;
  };
  for (const Case& c : {Case{platform::Device::kControls, shown, "Plain", 3},
                        Case{platform::Device::kNone, name, "Plain", 1},
                        Case{platform::Device::kControls, "Plain", "Plain", 3}}) {
    SCOPED_TRACE(static_cast<int>(c.device));
    ScratchDir dir;
    const std::string first = c.first == "Plain" ? "Plain" : name;
    dir.Write("BBSLIST.DAT", Group(first) + Group("Plain"));
    FaultOs os(platform::NativeToolOs());
    os.stdout_device = c.device;

    EXPECT_EQ(RunConversionWith(os), 0);
    EXPECT_EQ(os.console, "Found: " + c.first + "\r\nFound: " + c.second + "\r\nDone!\r\n");
    EXPECT_EQ(os.Calls(Op::kStdout), c.writes);
    EXPECT_EQ(os.errors, c.first == shown ? "Bytes of names that this device would act on are "
                                            "shown as ?; BBSLIST.INF holds them as they "
                                            "are.\r\n"
                                          : "");
    EXPECT_EQ(dir.Read("BBSLIST.INF"), Record(first) + Record("Plain"));
  }
}

}  // namespace
