#include "convert/read_list.h"

#include <string_view>

#include "common/console.h"
#include "common/fatal_stop.h"
#include "list/list_reader.h"

namespace {

// The one buffer for the one list a run reads.
ListReadBuffer read_buffer;

constexpr std::string_view kFoundPrefix = "Found: ";

void StopOnReadError(const ListReader& reader) {
  if (!reader.error().ok()) {
    FatalStop(platform::ExitCodeFor(reader.error(), platform::Transfer::kRead),
              kSiteListRead);
  }
}

}  // namespace

void ReadList() {
  EntryCount = 0;
  platform::Os& os = platform::CurrentOs();
  platform::OpenResult list = os.OpenForReading(kListFileName);
  if (!list.error.ok()) return;

  ListReader reader(list.file, read_buffer.bytes);
  // The device standard output reaches, if any, asked once: a run has one
  // standard output.
  const platform::Device device = os.DeviceOn(platform::StandardStream::kOutput);
  for (std::size_t slot = 1;; ++slot) {
    if (slot > kTableSlots) {
      ConsoleWriteCheckedLine("Too many entries in BBSLIST.DAT (at most 512)",
                              kSiteTooManyMessage);
      EndRun(1);
    }
    // A break from the keyboard ends the run before the next entry.
    os.PollBreak();
    ListEntry& entry = NewEntry(slot);
    // Counted at once, so that the count always covers every entry made.
    EntryCount = static_cast<std::uint16_t>(slot);
    reader.ReadText(entry.Name);
    StopOnReadError(reader);
    ConsoleWrite(kFoundPrefix);
    ConsoleWriteShownLine(std::string_view(
        reinterpret_cast<const char*>(entry.Name.chars), entry.Name.length), device);
    // A failed read ends the list where it happened, and the lines after
    // it are empty: the stop can wait for the end of the entry, since
    // nothing is said or kept before it.
    reader.ReadText(entry.Line2);
    reader.ReadText(entry.Line3);
    reader.ReadText(entry.Line4);
    reader.ReadText(entry.Line5);
    SetValue(entry, 0);
    reader.ReadText(entry.Line6);
    reader.ReadText(entry.Line7);
    reader.ReadText(entry.Line8);
    bool at_end = reader.AtEnd();
    StopOnReadError(reader);
    KeepEntry(slot);
    if (at_end) break;
  }
  // Everything wanted from the file has been read; a failed close loses
  // nothing.
  os.Close(list.file);
}
