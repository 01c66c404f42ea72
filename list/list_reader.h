// The reading pass over BBSLIST.DAT, and the line reader under it.
//
// The list is a stream of bytes in lines. A line ends at CR, and an LF right
// behind that CR belongs to the line end; an LF anywhere else is text. The
// first Ctrl-Z, or the end of the file, ends the list. Every other byte is
// text, kept unchanged. Eight lines make one entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "list/list_entry.h"
#include "platform/os.h"

inline constexpr char kListFileName[] = "BBSLIST.DAT";

// Reads a list file through a large buffer, keeping the current position.
// Memory stays the same however long a line is: the characters of a line
// beyond its field are skipped, never stored.
class ListReader {
 public:
  explicit ListReader(platform::FileHandle file) : file_(file) {}

  // Reads the rest of the current line into `field`, cut to its capacity,
  // and moves to the start of the next line.
  template <std::size_t N>
  void ReadLine(ShortText<N>& field) {
    field.length = static_cast<std::uint8_t>(TakeText(field.chars, N));
    SkipLine();
  }

  // Tells whether the list is at its end; moves nothing.
  bool AtEnd();

 private:
  // Copies characters up to a CR, a Ctrl-Z, the end of the file or
  // `capacity` characters into `out`; returns how many.
  std::size_t TakeText(std::uint8_t* out, std::size_t capacity);
  // Moves past the next CR and an LF right behind it, or to a Ctrl-Z or the
  // end of the file, whichever comes first.
  void SkipLine();
  // Makes sure unread bytes are in the buffer unless the file has ended.
  // Returns false at the end of the file. A failed read is a fatal stop.
  bool Fill();

  platform::FileHandle file_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool file_ended_ = false;
};

// Reads BBSLIST.DAT into slots 1, 2, 3 ... of the entry table and writes a
// "Found: " line for each entry. If the list cannot be opened the table stays
// empty. More entries than the table holds end the run with status 1.
void ReadList();
