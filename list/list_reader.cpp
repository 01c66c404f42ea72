#include "list/list_reader.h"

#include <cstring>
#include <string_view>

#include "common/console.h"
#include "common/fatal_stop.h"
#include "list/line_scan.h"

bool ListReader::Fill() {
  if (position_ < end_) return true;
  if (file_ended_) return false;
  platform::IoResult got = platform::CurrentOs().Read(file_, buffer_, buffer_size_);
  consumed_ += end_;
  position_ = 0;
  end_ = got.bytes;
  if (!got.error.ok()) {
    error_ = got.error;
    end_ = 0;
  }
  file_ended_ = end_ == 0;
  return !file_ended_;
}

std::size_t ListReader::TakeText(std::uint8_t* out, std::size_t capacity,
                                 LineWatcher* watcher) {
  std::size_t taken = 0;
  while (taken < capacity && Fill()) {
    std::size_t room = capacity - taken;
    std::size_t available = end_ - position_;
    const std::uint8_t* from = buffer_ + position_;
    std::size_t limit = available < room ? available : room;
    const std::uint8_t* stop = FindLineStop(from, from + limit);
    std::size_t count = static_cast<std::size_t>(stop - from);
    std::memcpy(out + taken, from, count);
    if (watcher != nullptr && count > 0) watcher->Text(from, count);
    taken += count;
    position_ += count;
    if (count < limit) break;  // at a CR or a Ctrl-Z
  }
  return taken;
}

std::uint64_t ListReader::SkipLine(LineWatcher* watcher, LineEnd& end) {
  std::uint64_t passed = 0;
  end = LineEnd::kEndOfFile;
  while (Fill()) {
    const std::uint8_t* from = buffer_ + position_;
    const std::uint8_t* stop = FindLineStop(from, buffer_ + end_);
    std::size_t count = static_cast<std::size_t>(stop - from);
    if (watcher != nullptr && count > 0) watcher->Text(from, count);
    passed += count;
    position_ += count;
    if (position_ == end_) continue;  // the line goes on in the next block
    if (*stop == kEndMark) {
      end = LineEnd::kEndMark;
      return passed;
    }
    end = LineEnd::kCr;
    ++position_;
    if (Fill() && buffer_[position_] == kLf) ++position_;
    ++line_;
    line_start_ = offset();
    return passed;
  }
  return passed;
}

LineInfo ListReader::ReadLineInto(std::uint8_t* out, std::size_t capacity,
                                  LineWatcher* watcher) {
  LineInfo info{line_, 0, 0, LineEnd::kEndOfFile};
  info.kept = TakeText(out, capacity, watcher);
  info.length = info.kept + SkipLine(watcher, info.end);
  return info;
}

bool ListReader::AtEnd() { return !Fill() || buffer_[position_] == kEndMark; }

bool ListReader::AtEndMark() { return Fill() && buffer_[position_] == kEndMark; }

std::uint64_t ListReader::CountBytesAfterEndMark() {
  if (!AtEndMark()) return 0;
  ++position_;
  std::uint64_t count = 0;
  while (Fill()) {
    count += end_ - position_;
    position_ = end_;
  }
  return count;
}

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
    bool at_end = reader.AtEnd();
    StopOnReadError(reader);
    if (at_end) break;
  }
  // Everything wanted from the file has been read; a failed close loses
  // nothing.
  os.Close(list.file);
}
