// Feeds arbitrary bytes as BBSLIST.DAT through the reading pass and checks
// what every record the program makes must satisfy. Each input is read twice,
// in one large read and in reads of 1 to 13 bytes, and both must agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "list/list_entry.h"
#include "list/list_reader.h"
#include "tests/doubles/in_process_run.h"
#include "tests/fuzz/require.h"

namespace {

// The length is checked first because both loops index `chars` by it. LF is not refused, so a text
// may contain one. Zeros after the text let whole records be compared byte for byte.
template <std::size_t N>
void CheckText(const ShortText<N>& field) {
  Require(field.length <= N, "length within capacity");
  for (std::size_t i = 0; i < field.length; ++i) {
    Require(field.chars[i] != 13 && field.chars[i] != 26, "no CR or Ctrl-Z in text");
  }
  for (std::size_t i = field.length; i < N; ++i) {
    Require(field.chars[i] == 0, "zero bytes after the text");
  }
}

void CheckEntry(const ListEntry& entry) {
  CheckText(entry.Name);
  CheckText(entry.Line2);
  CheckText(entry.Line3);
  CheckText(entry.Line4);
  CheckText(entry.Line5);
  CheckText(entry.Line6);
  CheckText(entry.Line7);
  CheckText(entry.Line8);
  Require(entry.Value[0] == 0 && entry.Value[1] == 0, "Value zero");
  for (std::uint8_t byte : entry.Spare) Require(byte == 0, "Spare zero");
}

// What one read leaves behind, in a form that `==` compares: `status` is empty unless the pass
// stopped early, and `records` holds the entries' raw bytes end to end.
struct Outcome {
  std::optional<int> status;
  std::string console;
  std::string records;
};

Outcome Read(const std::string& list, std::size_t read_size) {
  ReadOutcome read = ReadListFromMemory(list, read_size);
  Outcome outcome{read.status, read.console, {}};
  if (!read.status) {
    // Even an empty list must give one entry. After a stop the count is not checked, though each
    // entry returned still is.
    Require(!read.entries.empty() && read.entries.size() <= kTableSlots, "1 to 512 entries");
  }
  for (const ListEntry& entry : read.entries) {
    CheckEntry(entry);
    outcome.records.append(reinterpret_cast<const char*>(&entry), kRecordSize);
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string list(reinterpret_cast<const char*>(data), size);
  Outcome whole = Read(list, 1 << 20);

  const char kTooMany[] = "Too many entries in BBSLIST.DAT (at most 512)\r\n";
  if (whole.status) {
    Require(*whole.status == 1, "the only stop is the too-many stop");
    // Only the end is compared, as other console output may precede the message.
    Require(whole.console.ends_with(kTooMany), "the too-many message");
  } else {
    // The first entry's name is the first line, up to its capacity.
    std::size_t line_end = list.find_first_of("\r\x1a");
    // With no CR or Ctrl-Z, `line_end` is npos and the whole list is the line. A first line of 25
    // bytes leaves 20, and an empty one leaves an empty name.
    std::string first_line = list.substr(0, line_end).substr(0, 20);
    Require(whole.records.size() >= kRecordSize, "at least one record");
    // A record begins with the name's length byte, so the text starts at offset 1.
    Require(static_cast<std::uint8_t>(whole.records[0]) == first_line.size() &&
                whole.records.compare(1, first_line.size(), first_line) == 0,
            "first name is the first line");
    // One "Found: " line per record, naming it.
    std::string found;
    for (std::size_t at = 0; at < whole.records.size(); at += kRecordSize) {
      found += "Found: " +
               whole.records.substr(at + 1, static_cast<std::uint8_t>(whole.records[at])) +
               "\r\n";
    }
    Require(whole.console == found, "one Found line per entry");
  }

  // The size picks the step: 12 bytes are read 13 at a time, 13 bytes one at a time. Lines are
  // thus split across reads at varying places.
  Outcome pieces = Read(list, 1 + size % 13);
  Require(pieces.status == whole.status && pieces.console == whole.console &&
              pieces.records == whole.records,
          "the same result whatever the read size");
  return 0;
}
