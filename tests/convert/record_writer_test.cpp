// The record file as the writing pass makes it, on files in memory.
#include "convert/record_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "convert/conversion.h"
#include "list/list_entry.h"
#include "list/list_reader.h"
#include "tests/doubles/expected_record.h"
#include "tests/doubles/fault_os.h"
#include "tests/doubles/in_process_run.h"
#include "tests/doubles/memory_os.h"

namespace {

// Fills the table of a fresh run with entries named "E1", "E2" ... and
// writes the file.
std::optional<int> WriteEntries(FaultOs& os, int count) {
  auto run = std::make_unique<Conversion>(os);
  return RunCatchingExit(os, [&] {
    run->CreateEntryTable();
    for (int slot = 1; slot <= count; ++slot) {
      ListEntry& entry = run->NewEntry(slot);
      std::string name("E");
      name += std::to_string(slot);
      entry.Name.length = static_cast<std::uint8_t>(name.size());
      std::memcpy(entry.Name.chars, name.data(), name.size());
      run->KeepEntry(slot);
      run->EntryCount = static_cast<std::uint16_t>(slot);
    }
    run->WriteRecordFile();
    run->ReleaseList();
  });
}

std::string Record(const std::string& name) { return ExpectedRecord({name}); }

TEST(RecordWriter, WritesOneRecordPerEntryInSlotOrder) {
  MemoryOs files;
  FaultOs os(files);
  ASSERT_FALSE(WriteEntries(os, 3));
  EXPECT_EQ(files.files[kRecordFileName], Record("E1") + Record("E2") + Record("E3"));
}

TEST(RecordWriter, GoesOnAfterAShortWrite) {
  // A store that ends inside a record, or right at its end, is continued.
  for (std::size_t stored : {1u, 511u, 512u, 700u, 1535u}) {
    SCOPED_TRACE(stored);
    MemoryOs files;
    FaultOs os(files);
    os.Plan({Op::kWriteBlocks, 1, Fault::kIoFault, true, stored});
    ASSERT_FALSE(WriteEntries(os, 3));
    EXPECT_EQ(files.files[kRecordFileName], Record("E1") + Record("E2") + Record("E3"));
    EXPECT_EQ(os.Calls(Op::kWriteBlocks), 2);
  }
}

TEST(RecordWriter, LeavesAnOldFileAloneWhenNoEntryIsHeld) {
  MemoryOs files;
  files.files[kRecordFileName] = "old";
  FaultOs os(files);
  ASSERT_FALSE(WriteEntries(os, 0));
  EXPECT_EQ(files.files[kRecordFileName], "old");
  EXPECT_EQ(os.Calls(Op::kCreate), 0);
}

TEST(RecordWriter, RecordsThatCannotFitLeaveTheDiskAsItWas) {
  // The old file stays whole, and a file the open made goes again.
  for (bool old : {true, false}) {
    SCOPED_TRACE(old ? "an old file" : "no old file");
    MemoryOs files;
    if (old) files.files[kRecordFileName] = "old";
    FaultOs os(files);
    os.room = 3 * kRecordSize - 1;
    EXPECT_EQ(WriteEntries(os, 3), 101);
    EXPECT_EQ(files.files.contains(kRecordFileName), old);
    if (old) {
      EXPECT_EQ(files.files[kRecordFileName], "old");
    }
    EXPECT_EQ(os.Calls(Op::kCut), 0);
    EXPECT_EQ(os.Calls(Op::kWriteBlocks), 0);
  }
}

TEST(RecordWriter, ReplacesALongerFileWhole) {
  MemoryOs files;
  files.files[kRecordFileName] = std::string(5 * kRecordSize, 'x');
  FaultOs os(files);
  ASSERT_FALSE(WriteEntries(os, 1));
  EXPECT_EQ(files.files[kRecordFileName], Record("E1"));
}

}  // namespace
