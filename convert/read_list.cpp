// The reading pass: BBSLIST.DAT into the entry table, through the list
// reader.
#include <string_view>

#include "common/fatal_stop.h"
#include "convert/conversion.h"

namespace {

constexpr std::string_view kFoundPrefix = "Found: ";

void StopOnReadError(Console& console, const ListReader& reader) {
  if (!reader.error().ok()) {
    FatalStop(console, platform::ExitCodeFor(reader.error(), platform::Transfer::kRead),
              kSiteListRead);
  }
}

}  // namespace

void Conversion::ReadList() {
  EntryCount = 0;
  platform::OpenResult list = os.OpenForReading(kListFileName);
  if (!list.error.ok()) return;

  ListReader reader(os, list.file, read_buffer_.bytes);
  // The device standard output reaches, if any, asked once: a run has one
  // standard output.
  const platform::Device device = os.DeviceOn(platform::StandardStream::kOutput);
  for (std::size_t slot = 1;; ++slot) {
    if (slot > kTableSlots) {
      console.WriteCheckedLine("Too many entries in BBSLIST.DAT (at most 512)",
                               kSiteTooManyMessage);
      EndRun(console, 1);
    }
    // A break from the keyboard ends the run before the next entry.
    os.PollBreak();
    ListEntry& entry = NewEntry(slot);
    // Counted at once, so that the count always covers every entry made.
    EntryCount = static_cast<std::uint16_t>(slot);
    reader.ReadText(entry.Name);
    StopOnReadError(console, reader);
    console.Write(kFoundPrefix);
    console.WriteShownLine(std::string_view(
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
    StopOnReadError(console, reader);
    KeepEntry(slot);
    if (at_end) break;
  }
  // Everything wanted from the file has been read; a failed close loses
  // nothing.
  os.Close(list.file);
}
