// The fatal stop's line and exit status.
#include "common/fatal_stop.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "tests/doubles/fault_os.h"
#include "tests/doubles/in_process_run.h"
#include "tests/doubles/memory_os.h"

namespace {

TEST(FatalStop, WritesOutHeldOutputThenItsLine) {
  struct Case {
    int code;
    // The site is printed as two groups of four upper-case hex digits, so {0xBEEF, 0x00A0} becomes
    // BEEF:00A0. The code is padded to three decimal digits in the line, but the exit status is
    // the plain number.
    CheckSite site;
    const char* line;
  };
  for (const Case& c : {Case{5, {0x0004, 0x0010}, "Runtime error 005 at 0004:0010.\r\n"},
                        Case{101, {0xBEEF, 0x00A0}, "Runtime error 101 at BEEF:00A0.\r\n"},
                        Case{255, {0x0000, 0xFFFF}, "Runtime error 255 at 0000:FFFF.\r\n"}}) {
    // Every case gets its own files, system and console, so that `os.console` holds the output of
    // that case alone.
    MemoryOs files;
    FaultOs os(files);
    Console console(os);
    std::optional<int> status = RunCatchingExit(os, [&] {
      // This line is still held in the console's buffer when the stop begins. The stop has to send
      // it out before its own line, or the two would be lost or swapped.
      console.WriteLine("Found: held back");
      FatalStop(console, c.code, c.site);
    });
    EXPECT_EQ(status, c.code);
    EXPECT_EQ(os.console, std::string("Found: held back\r\n") + c.line);
  }
}

TEST(Console, CheckedLineStopsWhenStandardOutputFails) {
  MemoryOs files;
  FaultOs os(files);
  // Only the first write to standard output fails. The stop's own line is a later write and gets
  // through.
  os.Plan({Op::kStdout, 1, Fault::kDiskFull});
  Console console(os);
  std::optional<int> status =
      RunCatchingExit(os, [&] { console.WriteCheckedLine("Done!", {0x0001, 0x0030}); });
  EXPECT_EQ(status, 101);
  // The failed write took the held line with it; only the stop's line is left.
  EXPECT_EQ(os.console, "Runtime error 101 at 0001:0030.\r\n");
}

TEST(Console, ContinuesAShortWriteAndStopsOnAnEmptyOne) {
  MemoryOs files;
  FaultOs short_os(files);
  // The first write takes two bytes, "Do", and the console must send the rest, "ne!\r\n", by
  // itself. The empty status means that the callback returned without an exit.
  short_os.Plan({Op::kStdout, 1, Fault::kIoFault, true, 2});
  Console short_console(short_os);
  EXPECT_FALSE(
      RunCatchingExit(short_os, [&] { short_console.WriteCheckedLine("Done!", {1, 0x30}); }));
  EXPECT_EQ(short_os.console, "Done!\r\n");

  FaultOs empty_os(files);
  // A write that takes no bytes at all makes no progress, so it counts as a failure with status
  // 101 instead of being tried again without end.
  empty_os.Plan({Op::kStdout, 1, Fault::kIoFault, true, 0});
  Console empty_console(empty_os);
  EXPECT_EQ(
      RunCatchingExit(empty_os, [&] { empty_console.WriteCheckedLine("Done!", {1, 0x30}); }),
      101);
}

TEST(Console, PassesTextLongerThanItsBufferUnchanged) {
  MemoryOs files;
  FaultOs os(files);
  std::string long_text(40000, 'x');
  // The NUL inside the text shows that its length is counted, not found by a terminator.
  long_text[123] = '\0';
  Console console(os);
  RunCatchingExit(os, [&] {
    // The short text is held when the long one arrives, so it must go out first to keep the order.
    console.Write("a");
    console.Write(long_text);
    console.WriteCheckedLine("z", {1, 0x30});
  });
  EXPECT_EQ(os.console, "a" + long_text + "z\r\n");
}

TEST(Console, UncheckedOutputThatFailsDoesNotStop) {
  // More than the buffer holds, so that it goes out, and fails, unchecked.
  MemoryOs files;
  FaultOs os(files);
  os.Plan({Op::kStdout, 1, Fault::kDiskFull});
  Console console(os);
  std::optional<int> status = RunCatchingExit(os, [&] {
    // Each line is 23 bytes with its CR and LF, 46000 in all.
    for (int i = 0; i < 2000; ++i) console.WriteLine("Found: unchecked line");
    console.WriteCheckedLine("Done!", {1, 0x30});
  });
  EXPECT_FALSE(status.has_value());
  // One write fails and at least one more follows: the failure neither ends the output nor carries
  // over to the checked line at the end.
  EXPECT_GE(os.Calls(Op::kStdout), 2);
  // Only the end is compared, since how much text the failed write loses depends on the size of
  // the buffer.
  EXPECT_TRUE(os.console.ends_with("Found: unchecked line\r\nDone!\r\n"));
}

}  // namespace
