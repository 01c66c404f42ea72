// One run of the converter, start to end, and everything it holds: the
// entry table and its count, the console that says what the run does, and
// the buffer the list is read through, all made with the operating system
// the run talks to. The driver makes sure BBSLIST.DAT can be opened, reads
// it into the entry table, writes BBSLIST.INF, releases the memory and
// reports completion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/console.h"
#include "list/list_entry.h"
#include "list/list_reader.h"
#include "platform/entry_store.h"
#include "platform/os.h"

class Conversion {
 public:
  // A run that talks to `os`, with no table yet. It holds its buffers,
  // more than the stack of MS-DOS or of a page's WebAssembly has room for:
  // a program makes it static, a test on the heap.
  explicit Conversion(platform::Os& os);
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // Runs the conversion in the current directory and ends the process with
  // the run's exit status; it never returns.
  [[noreturn]] void Run();

  // Makes the table with all its slots empty; a failure is the fatal stop
  // 203.
  void CreateEntryTable();

  // Puts a fresh, all-zero entry into slot `slot` and returns it to be
  // filled; a failure is the fatal stop 203. KeepEntry(slot) keeps what was
  // filled.
  ListEntry& NewEntry(std::size_t slot);
  void KeepEntry(std::size_t slot);

  // The reading pass: reads BBSLIST.DAT into slots 1, 2, 3 ... of the entry
  // table and writes a "Found: " line for each entry. If the list cannot be
  // opened the table stays empty. More entries than the table holds end
  // the run with status 1, and a failed read is a fatal stop.
  void ReadList();

  // The writing pass: replaces BBSLIST.INF with the records of slots 1 to
  // EntryCount, one 512-byte record each, in slot order, with nothing
  // before, between or after them. With no entry held the file is left
  // alone. Every failure is a fatal stop; records already written stay in
  // the file.
  void WriteRecordFile();

  // Releases the entries of slots 1 to EntryCount in order, then the table.
  void ReleaseList();

  platform::Os& os;
  Console console;
  // Slots 1 to 512; slot k is slot k - 1 of the store. Only slots 1 to
  // EntryCount hold entries.
  platform::EntryStore EntryTable;
  std::uint16_t EntryCount = 0;

 private:
  // The one buffer for the one list a run reads.
  ListReadBuffer read_buffer_;
};
