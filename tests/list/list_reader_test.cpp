// The line rules of the reading pass, each case read through several read
// sizes so that line ends and overlong lines fall across read boundaries.
#include "list/list_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "tests/doubles/expected_record.h"
#include "tests/doubles/fault_os.h"
#include "tests/doubles/in_process_run.h"
#include "tests/doubles/memory_os.h"

namespace {

using Fields = std::array<std::string, 8>;

template <std::size_t N>
std::string Text(const ShortText<N>& t) {
  // Built from the stored length, not up to a zero byte, so a text that holds \x00 comes back
  // whole; the case of control and high bytes needs this.
  return {reinterpret_cast<const char*>(t.chars), t.length};
}

Fields FieldsOf(const ListEntry& e) {
  return {Text(e.Name),  Text(e.Line2), Text(e.Line3), Text(e.Line4),
          Text(e.Line5), Text(e.Line6), Text(e.Line7), Text(e.Line8)};
}

struct ReadResult {
  std::vector<Fields> entries;
  std::string console;
  // Without a value when the reading pass came to its end; otherwise the exit status with which it
  // ended the run, such as 1 for too many entries.
  std::optional<int> status;
};

ReadResult ReadBytes(const std::string& list, std::size_t read_size) {
  ReadOutcome outcome = ReadListFromMemory(list, read_size);
  ReadResult result{{}, outcome.console, outcome.status};
  for (const ListEntry& entry : outcome.entries) result.entries.push_back(FieldsOf(entry));
  return result;
}

struct LineCase {
  const char* what;
  std::string list;
  std::vector<Fields> entries;
};

const std::string kGroup = "Alpha\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";
const Fields kAlpha = {"Alpha", "2", "3", "4", "5", "6", "7", "8"};
const Fields kEmpty = {};

std::vector<LineCase> LineCases() {
  using namespace std::string_literals;
  return {
      {"empty file", "", {kEmpty}},
      {"one group and its line end", kGroup, {kAlpha}},
      {"last line without line end", kGroup.substr(0, kGroup.size() - 2), {kAlpha}},
      {"blank line after a group starts an entry", kGroup + "\r\n", {kAlpha, kEmpty}},
      {"text after a group starts an entry", kGroup + "Beta", {kAlpha, {"Beta"}}},
      {"two groups, no separator", kGroup + kGroup, {kAlpha, kAlpha}},
      {"overlong line is cut and its rest dropped",
       "Twenty-five characters!!\r\nNext\r\n",
       {{"Twenty-five characte", "Next"}}},
      {"line of exactly the capacity",
       "12345678901234567890\r\n12345678901234\r\n1234567\r\n",
       {{"12345678901234567890", "12345678901234", "1234567"}}},
      {"each field keeps its own capacity",
       std::string(30, 'a') + "\r\n" + std::string(30, 'b') + "\r\n" +
           std::string(30, 'c') + "\r\n" + std::string(30, 'd') + "\r\n" +
           std::string(30, 'e') + "\r\n" + std::string(90, 'f') + "\r\n" +
           std::string(90, 'g') + "\r\n" + std::string(90, 'h') + "\r\n",
       {{std::string(20, 'a'), std::string(14, 'b'), std::string(20, 'c'),
         std::string(14, 'd'), std::string(7, 'e'), std::string(80, 'f'),
         std::string(80, 'g'), std::string(80, 'h')}}},
      {"spaces and tabs are kept", " \tPadded\t \r\n", {{" \tPadded\t "}}},
      {"CR alone ends a line", "A\rB\rC", {{"A", "B", "C"}}},
      {"CR CR LF is an empty line", "A\r\r\nB", {{"A", "", "B"}}},
      {"LF alone is text", "one\ntwo\nthree\nfour\n", {{"one\ntwo\nthree\nfour\n"}}},
      {"LF before CR is text", "A\n\rB", {{"A\n", "B"}}},
      {"Ctrl-Z between lines ends the list", "A\r\nB\r\n\x1a" "C\r\nD\r\n", {{"A", "B"}}},
      {"Ctrl-Z inside a line ends the list", "Al\x1apha\r\nB", {{"Al"}}},
      {"Ctrl-Z inside an overlong line ends the list",
       std::string(25, 'x') + "\x1a" + "\r\nB",
       {{std::string(20, 'x')}}},
      {"Ctrl-Z after a group ends it", kGroup + "\x1a" + kGroup, {kAlpha}},
      {"file that starts with Ctrl-Z", "\x1a" + kGroup, {kEmpty}},
      {"other control bytes and high bytes are text",
       "\x00\x01\x7f\xff\xc9\r\n"s, {{"\x00\x01\x7f\xff\xc9"s}}},
  };
}

TEST(ListReader, FollowsTheLineRules) {
  for (const LineCase& c : LineCases()) {
    // Reads of 1 part every CR from its LF, reads of 2, 3 and 7 move the boundaries through the
    // lines, and 1 << 20 takes each list whole. The expected values are the same for all sizes, so
    // the outcome must not depend on where a read ends.
    for (std::size_t read_size : {1, 2, 3, 7, 1 << 20}) {
      SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(read_size));
      ReadResult got = ReadBytes(c.list, read_size);
      EXPECT_FALSE(got.status.has_value());
      EXPECT_EQ(got.entries, c.entries);
      std::string found;
      // The name is the one left after cutting, and an empty entry still gives "Found: " and a
      // line end.
      for (const Fields& entry : c.entries) found += "Found: " + entry[0] + "\r\n";
      EXPECT_EQ(got.console, found);
    }
  }
}

// FaultOs hands out memory filled with other bytes, as a heap that has been
// used does, so that only the zeroing of a fresh entry leaves zeros.
TEST(ListReader, FreshEntriesAreZeroBehindTheirText) {
  ReadOutcome outcome = ReadListFromMemory("Alpha\r\n", 1 << 20);
  ASSERT_EQ(outcome.status, std::nullopt) << "the reading pass ended the run";
  ASSERT_EQ(outcome.entries.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&outcome.entries[0]), kRecordSize),
            ExpectedRecord({"Alpha"}));
}

// Every length up to past the widest field, for every field: read whole
// from one buffer, a line that fits is taken at once, and read a few bytes
// at a time, it is put together; both must give the record that the
// layout makes of the lines, every byte behind each text zero.
TEST(ListReader, KeepsEveryLengthOfEveryField) {
  std::string list;
  std::string wanted;
  for (std::size_t length = 0; length <= 82; ++length) {
    std::vector<std::string> lines;
    for (std::size_t f = 0; f < 8; ++f) {
      std::string line;
      // Steps of 7 through 26 letters repeat only after 26 characters, and each field starts one
      // letter later: field 0 runs A, H, O, V, C and field 1 runs B, I, P, W, D. Bytes that are
      // shifted, lost or put into a neighbouring field therefore show up in the comparison.
      for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('A' + (i * 7 + f) % 26);
      list += line + "\r\n";
      lines.push_back(line);
    }
    wanted += ExpectedRecord(lines);
  }
  // The whole list has 28552 bytes, the sum of 8 * (length + 2) for lengths 0 to 82, so 1 << 20
  // holds it in one read, while 5 and 64 break lines across reads.
  for (std::size_t read_size : {5, 64, 1 << 20}) {
    SCOPED_TRACE("reads of " + std::to_string(read_size));
    ReadOutcome outcome = ReadListFromMemory(list, read_size);
    ASSERT_EQ(outcome.status, std::nullopt);
    // Each length gives one entry, so 83 records are due and the index e below is also the line
    // length. A mismatch must stop the test here, as substr throws when it starts past the end of
    // wanted.
    ASSERT_EQ(outcome.entries.size() * kRecordSize, wanted.size());
    for (std::size_t e = 0; e < outcome.entries.size(); ++e) {
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(&outcome.entries[e]), kRecordSize),
                wanted.substr(e * kRecordSize, kRecordSize))
          << "lines of length " << e;
    }
  }
}

TEST(ListReader, NoListMeansNoEntriesAndNoOutput) {
  MemoryOs files;
  FaultOs os(files);
  auto run = std::make_unique<Conversion>(os);
  // If the run ends inside the lambda, the check of EntryCount is skipped; the status checked
  // afterwards still makes the test fail.
  std::optional<int> status = RunCatchingExit(os, [&] {
    run->CreateEntryTable();
    run->ReadList();
    EXPECT_EQ(run->EntryCount, 0);
    run->ReleaseList();
  });
  EXPECT_FALSE(status.has_value());
  EXPECT_EQ(os.console, "");
}

std::string Groups(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += kGroup;
  return list;
}

TEST(ListReader, HoldsAFullTable) {
  ReadResult got = ReadBytes(Groups(512), 1 << 20);
  EXPECT_FALSE(got.status.has_value());
  EXPECT_EQ(got.entries.size(), 512u);
}

TEST(ListReader, StopsBeforeAFiveHundredThirteenthEntry) {
  // Each tail starts an entry in its own way: a blank line, text without a line end, and a whole
  // group. The limit must hold from the first sign of another entry, not only once its eight lines
  // are complete.
  for (const std::string& tail : {std::string("\r\n"), std::string("Beta"), kGroup}) {
    ReadResult got = ReadBytes(Groups(512) + tail, 1 << 20);
    ASSERT_EQ(got.status, 1);
    std::string expected;
    for (int i = 0; i < 512; ++i) expected += "Found: Alpha\r\n";
    // The message follows exactly 512 "Found" lines, so the entry that does not fit is never
    // reported as found.
    expected += "Too many entries in BBSLIST.DAT (at most 512)\r\n";
    EXPECT_EQ(got.console, expected);
  }
}

}  // namespace
