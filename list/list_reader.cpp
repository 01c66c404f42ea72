#include "list/list_reader.h"

#include <string_view>

#include "common/console.h"
#include "common/fatal_stop.h"

namespace {

// The one buffer for the one list a run reads.
ListReadBuffer read_buffer;

void StopOnReadError(const ListReader& reader) {
  if (!reader.error().ok()) {
    FatalStop(platform::ExitCodeFor(reader.error(), platform::Transfer::kRead),
              kSiteListRead);
  }
}

template <std::size_t N>
void ReadField(ListReader& reader, ShortText<N>& field) {
  reader.ReadLine(field);
  StopOnReadError(reader);
}

}  // namespace

void ReadList() {
  EntryCount = 0;
  platform::Os& os = platform::CurrentOs();
  platform::OpenResult list = os.OpenForReading(kListFileName);
  if (!list.error.ok()) return;

  ListReader reader(list.file, read_buffer.bytes);
  for (std::size_t slot = 1;; ++slot) {
    if (slot > kTableSlots) {
      ConsoleWriteCheckedLine("Too many entries in BBSLIST.DAT (at most 512)",
                              kSiteTooManyMessage);
      EndRun(1);
    }
    ListEntry& entry = NewEntry(slot);
    // Counted at once, so that the count always covers every entry made.
    EntryCount = static_cast<std::uint16_t>(slot);
    ReadField(reader, entry.Name);
    ConsoleWrite("Found: ");
    ConsoleWriteLine(std::string_view(
        reinterpret_cast<const char*>(entry.Name.chars), entry.Name.length));
    ReadField(reader, entry.Line2);
    ReadField(reader, entry.Line3);
    ReadField(reader, entry.Line4);
    ReadField(reader, entry.Line5);
    SetValue(entry, 0);
    ReadField(reader, entry.Line6);
    ReadField(reader, entry.Line7);
    ReadField(reader, entry.Line8);
    KeepEntry(slot);
    bool at_end = reader.AtEnd();
    StopOnReadError(reader);
    if (at_end) break;
  }
  // Everything wanted from the file has been read; a failed close loses
  // nothing.
  os.Close(list.file);
}
