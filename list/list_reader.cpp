#include "list/list_reader.h"

#include <cstring>
#include <string_view>

#include "common/console.h"
#include "common/fatal_stop.h"
#include "list/line_scan.h"

namespace {

// One buffer for the one list a run reads. Reads of 128 KiB, as cat makes
// them: larger ones were measured no faster through a long file, and smaller
// ones spend the time in system calls.
constexpr std::size_t kReadSize = 128 * 1024;
std::uint8_t read_buffer[kReadSize];

}  // namespace

bool ListReader::Fill() {
  if (position_ < end_) return true;
  if (file_ended_) return false;
  platform::IoResult got =
      platform::CurrentOs().Read(file_, read_buffer, kReadSize);
  if (!got.error.ok()) {
    FatalStop(platform::ExitCodeFor(got.error, platform::Transfer::kRead),
              kSiteListRead);
  }
  position_ = 0;
  end_ = got.bytes;
  file_ended_ = got.bytes == 0;
  return !file_ended_;
}

std::size_t ListReader::TakeText(std::uint8_t* out, std::size_t capacity) {
  std::size_t taken = 0;
  while (taken < capacity && Fill()) {
    std::size_t room = capacity - taken;
    std::size_t available = end_ - position_;
    const std::uint8_t* from = read_buffer + position_;
    std::size_t limit = available < room ? available : room;
    const std::uint8_t* stop = FindLineStop(from, from + limit);
    std::size_t count = static_cast<std::size_t>(stop - from);
    std::memcpy(out + taken, from, count);
    taken += count;
    position_ += count;
    if (count < limit) break;  // at a CR or a Ctrl-Z
  }
  return taken;
}

void ListReader::SkipLine() {
  while (Fill()) {
    const std::uint8_t* from = read_buffer + position_;
    const std::uint8_t* stop = FindLineStop(from, read_buffer + end_);
    position_ = static_cast<std::size_t>(stop - read_buffer);
    if (position_ == end_) continue;  // the line goes on in the next block
    if (*stop == kEndMark) return;
    ++position_;  // the CR
    if (Fill() && read_buffer[position_] == kLf) ++position_;
    return;
  }
}

bool ListReader::AtEnd() {
  return !Fill() || read_buffer[position_] == kEndMark;
}

void ReadList() {
  EntryCount = 0;
  platform::Os& os = platform::CurrentOs();
  platform::OpenResult list = os.OpenForReading(kListFileName);
  if (!list.error.ok()) return;

  ListReader reader(list.file);
  for (std::size_t slot = 1;; ++slot) {
    if (slot > kTableSlots) {
      ConsoleWriteCheckedLine("Too many entries in BBSLIST.DAT (at most 512)",
                              kSiteTooManyMessage);
      EndRun(1);
    }
    ListEntry& entry = NewEntry(slot);
    // Counted at once, so that the count always covers every entry made.
    EntryCount = static_cast<std::uint16_t>(slot);
    reader.ReadLine(entry.Name);
    ConsoleWrite("Found: ");
    ConsoleWriteLine(std::string_view(
        reinterpret_cast<const char*>(entry.Name.chars), entry.Name.length));
    reader.ReadLine(entry.Line2);
    reader.ReadLine(entry.Line3);
    reader.ReadLine(entry.Line4);
    reader.ReadLine(entry.Line5);
    SetValue(entry, 0);
    reader.ReadLine(entry.Line6);
    reader.ReadLine(entry.Line7);
    reader.ReadLine(entry.Line8);
    if (reader.AtEnd()) break;
  }
  // Everything wanted from the file has been read; a failed close loses
  // nothing.
  os.Close(list.file);
}
