// The line reader that every program reads a list with.
//
// The list is a stream of bytes in lines. A line ends at CR, and an LF right
// behind that CR belongs to the line end; an LF anywhere else is text. The
// first Ctrl-Z, or the end of the file, ends the list. Every other byte is
// text, kept unchanged. Eight lines make one entry.
//
// The converter and the check both read lines with ListReader, so the two
// always agree on where a line ends and what a field keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "list/line_scan.h"
#include "list/list_entry.h"
#include "platform/os.h"
#include "platform/sizes.h"

inline constexpr char kListFileName[] = "BBSLIST.DAT";

// How much one read of the list takes: as much as the platform's memory
// gives the reader.
inline constexpr std::size_t kListReadSize = platform::kReadBufferSize;
// The fewest bytes a search for a line's end looks at when the buffer holds
// them: two vectors.
inline constexpr std::size_t kMinimumWindow = 64;
// The most bytes a watcher is shown at once: well within the nearest cache.
inline constexpr std::size_t kWatchedPiece = 16 * 1024;

// A buffer for ListReader, aligned as the platform reads fastest.
struct alignas(platform::kReadBufferAlignment) ListReadBuffer {
  std::uint8_t bytes[kListReadSize];
};

// Where the text of a line ended.
enum class LineEnd : std::uint8_t { kCr, kEndMark, kEndOfFile };

// What one ReadLine found, for tools that report on a list.
struct LineInfo {
  platform::FileOffset line;    // the line's number, from 1: CRs before it, plus 1
  platform::FileOffset length;  // bytes of text, kept and dropped alike
  std::size_t kept;      // bytes stored into the field
  LineEnd end;
};

// Sees every byte of a line's text, kept or dropped, in order and in pieces
// of any size. The line end itself is not text and is not shown.
class LineWatcher {
 public:
  // `plain` bytes at the start of the piece are known to hold no watched
  // byte (IsWatched): the reader's search has looked at them already.
  virtual void Text(const std::uint8_t* from, std::size_t size, std::size_t plain) = 0;

 protected:
  ~LineWatcher() = default;
};

// Reads a list file through a buffer of the caller's, keeping the current
// position. Memory stays the same however long a line is: the characters of
// a line beyond its field are skipped, never stored. A failed read ends the
// list where it happened; error() tells.
class ListReader {
 public:
  // Reads `file` through `os`.
  ListReader(platform::Os& os, platform::FileHandle file, std::span<std::uint8_t> buffer)
      : os_(&os), file_(file), buffer_(buffer.data()), buffer_size_(buffer.size()) {}

  // Reads a list held whole in memory: the bytes are the one buffer there
  // is, and nothing is ever read into it.
  explicit ListReader(std::span<const std::uint8_t> whole)
      : file_(platform::kNoFile),
        buffer_(const_cast<std::uint8_t*>(whole.data())),
        buffer_size_(whole.size()),
        end_(whole.size()),
        file_ended_(true) {}

  // Reads the rest of the current line into `field`, cut to its capacity,
  // and moves to the start of the next line. `watcher`, if given, sees the
  // whole text of the line.
  template <std::size_t N>
  LineInfo ReadLine(ShortText<N>& field, LineWatcher* watcher = nullptr) {
    platform::FileOffset line = line_;
    std::size_t whole = TakeWholeLine(field.chars, N, watcher);
    LineInfo info = whole != kNotWhole ? LineInfo{line, whole, whole, LineEnd::kCr}
                                       : ReadLineInto(field.chars, N, watcher);
    field.length = static_cast<std::uint8_t>(info.kept);
    return info;
  }

  // The same for a reader that wants the text alone, as the converter.
  template <std::size_t N>
  void ReadText(ShortText<N>& field) {
    std::size_t whole = TakeWholeLine(field.chars, N, nullptr);
    field.length = static_cast<std::uint8_t>(
        whole != kNotWhole ? whole : ReadLineInto(field.chars, N, nullptr).kept);
  }

  // Tells whether the list is at its end; moves nothing.
  bool AtEnd();

  // The error of the read that failed, or success.
  platform::OsError error() const { return error_; }

  // Where the reader stands: the line number, the 1-based byte column, and
  // the byte of the file from 0.
  platform::FileOffset line() const { return line_; }
  platform::FileOffset column() const { return offset() - line_start_ + 1; }
  platform::FileOffset position() const { return offset(); }

  // At the end of the list, tells whether it ended at a Ctrl-Z and counts
  // the bytes behind that Ctrl-Z, which no list line holds, reading the file
  // to its end; `watcher`, if given, sees them.
  bool AtEndMark();
  platform::FileOffset CountBytesAfterEndMark(LineWatcher* watcher = nullptr);

 private:
  static constexpr std::size_t kNotWhole = ~std::size_t{0};
  // Takes a line that fits `capacity` and lies whole in the buffer, with
  // the byte after its CR, into `out`, and returns its length; returns
  // kNotWhole, having moved nothing, for any other line.
  std::size_t TakeWholeLine(std::uint8_t* out, std::size_t capacity, LineWatcher* watcher);
  LineInfo ReadLineInto(std::uint8_t* out, std::size_t capacity, LineWatcher* watcher);
  // Copies characters up to a CR, a Ctrl-Z, the end of the file or
  // `capacity` characters into `out`; returns how many.
  std::size_t TakeText(std::uint8_t* out, std::size_t capacity, LineWatcher* watcher);
  // Moves past the next CR and an LF right behind it, or to a Ctrl-Z or the
  // end of the file, whichever comes first; returns the bytes of text passed
  // and where they ended.
  platform::FileOffset SkipLine(LineWatcher* watcher, LineEnd& end);
  // Takes the line end at the CR the reader stands on: the CR, and an LF
  // right behind it. The next line starts behind them. kInBuffer: the byte
  // after the CR is known to be in the buffer already.
  template <bool kInBuffer>
  void TakeLineEnd();
  // Makes sure unread bytes are in the buffer unless the file has ended.
  // Returns false at the end of the file or after a failed read.
  bool Fill();
  platform::FileOffset offset() const { return consumed_ + position_; }

  platform::Os* os_ = nullptr;  // none for a list held whole in memory
  platform::FileHandle file_;
  std::uint8_t* buffer_;
  std::size_t buffer_size_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool file_ended_ = false;
  platform::OsError error_;
  platform::FileOffset consumed_ = 0;  // file offset of the buffer's first byte
  platform::FileOffset line_ = 1;
  platform::FileOffset line_start_ = 0;  // file offset where the current line began
};

// The reader's work is defined here, in the header, so that where it runs
// for the converter, with no watcher and a field of known capacity, the
// compiler leaves out what only the check needs. Performance-critical: see
// bench/NOTES.md before changing it.

inline bool ListReader::Fill() {
  if (position_ < end_) return true;
  if (file_ended_) return false;
  platform::IoResult got = os_->Read(file_, buffer_, buffer_size_);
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

inline std::size_t ListReader::TakeText(std::uint8_t* out, std::size_t capacity,
                                        LineWatcher* watcher) {
  std::size_t taken = 0;
  while (taken < capacity && Fill()) {
    std::size_t room = capacity - taken;
    std::size_t available = end_ - position_;
    const std::uint8_t* from = buffer_ + position_;
    std::size_t limit = available < room ? available : room;
    // Fields are short: the search looks at a window of some vectors at
    // least, where the buffer has them, and its answer is cut to the field.
    std::size_t window = limit > kMinimumWindow ? limit : kMinimumWindow;
    const std::uint8_t* text_end =
        FindTextEnd(from, from + (available < window ? available : window));
    std::size_t count = static_cast<std::size_t>(text_end - from);
    if (count > limit) count = limit;
    std::memcpy(out + taken, from, count);
    if (watcher != nullptr && count > 0) watcher->Text(from, count, 0);
    taken += count;
    position_ += count;
    if (count < limit) break;  // at a CR or a Ctrl-Z
  }
  return taken;
}

inline platform::FileOffset ListReader::SkipLine(LineWatcher* watcher, LineEnd& end) {
  platform::FileOffset passed = 0;
  end = LineEnd::kEndOfFile;
  while (Fill()) {
    const std::uint8_t* from = buffer_ + position_;
    const std::uint8_t* to = buffer_ + end_;
    const std::uint8_t* text_end;
    std::size_t plain = 0;
    if (EndsText(*from)) {
      text_end = from;  // most lines fit their field, and then the end is here
    } else if (watcher == nullptr) {
      text_end = FindTextEnd(from, to);
    } else {
      // For a watcher the one search also finds the first watched byte, so
      // that plain text is looked at once; what follows such a
      // byte the watcher looks at in pieces small enough to be still in the
      // nearest cache.
      if (static_cast<std::size_t>(to - from) > kWatchedPiece) to = from + kWatchedPiece;
      const std::uint8_t* found = FindTextEndOrWatchedByte(from, to);
      text_end = found == to || EndsText(*found) ? found : FindTextEnd(found, to);
      plain = static_cast<std::size_t>(found - from);
    }
    std::size_t count = static_cast<std::size_t>(text_end - from);
    if (watcher != nullptr && count > 0) watcher->Text(from, count, plain);
    passed += count;
    position_ += count;
    if (text_end == to) continue;  // the line goes on past this piece
    if (*text_end == kEndMark) {
      end = LineEnd::kEndMark;
      return passed;
    }
    end = LineEnd::kCr;
    TakeLineEnd<false>();
    return passed;
  }
  return passed;
}

// Copies the `count` bytes of a line that fits its field, with moves of
// fixed size that may overlap: a call of memcpy costs more than the copy.
// Where string instructions are fastest, they make the copy in line.
inline void CopyText(std::uint8_t* out, const std::uint8_t* from, std::size_t count) {
  if constexpr (platform::kStringInstructionsFastest) {
    platform::MoveBytes(out, from, count);
  } else if (count >= 16) {
    for (std::size_t done = 0; done + 16 < count; done += 16) {
      std::memcpy(out + done, from + done, 16);
    }
    std::memcpy(out + count - 16, from + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + count - 4, from + count - 4, 4);
  } else if (count > 0) {
    out[0] = from[0];
    out[count / 2] = from[count / 2];
    out[count - 1] = from[count - 1];
  }
}

// Most lines fit their field and lie in the buffer whole, with the byte
// after their CR: one search and one copy take them, with none of the steps
// for a line that is cut or runs past the buffer.
inline std::size_t ListReader::TakeWholeLine(std::uint8_t* out, std::size_t capacity,
                                             LineWatcher* watcher) {
  std::size_t window = capacity + 1 > kMinimumWindow ? capacity + 1 : kMinimumWindow;
  if (end_ - position_ <= window) return kNotWhole;
  const std::uint8_t* from = buffer_ + position_;
  const std::uint8_t* text_end = FindTextEndNear(from, from + window);
  std::size_t count = static_cast<std::size_t>(text_end - from);
  if (count > capacity || *text_end != kCr) return kNotWhole;
  CopyText(out, from, count);
  if (watcher != nullptr && count > 0) watcher->Text(from, count, 0);
  position_ += count;
  TakeLineEnd<true>();
  return count;
}

template <bool kInBuffer>
inline void ListReader::TakeLineEnd() {
  ++position_;
  if ((kInBuffer || Fill()) && buffer_[position_] == kLf) ++position_;
  ++line_;
  line_start_ = offset();
}

inline LineInfo ListReader::ReadLineInto(std::uint8_t* out, std::size_t capacity,
                                         LineWatcher* watcher) {
  LineInfo info{line_, 0, 0, LineEnd::kEndOfFile};
  info.kept = TakeText(out, capacity, watcher);
  info.length = info.kept + SkipLine(watcher, info.end);
  return info;
}

inline bool ListReader::AtEnd() { return !Fill() || buffer_[position_] == kEndMark; }

inline bool ListReader::AtEndMark() { return Fill() && buffer_[position_] == kEndMark; }

inline platform::FileOffset ListReader::CountBytesAfterEndMark(LineWatcher* watcher) {
  if (!AtEndMark()) return 0;
  ++position_;
  platform::FileOffset count = 0;
  while (Fill()) {
    if (watcher != nullptr) watcher->Text(buffer_ + position_, end_ - position_, 0);
    count += end_ - position_;
    position_ = end_;
  }
  return count;
}
