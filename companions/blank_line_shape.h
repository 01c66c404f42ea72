// Where the blank lines of a list stand: between entries of eight lines
// each, where a blank line inside an entry is one of its empty fields, or
// at the ends of paragraphs of at most eight lines. The check and the
// import read a list's lines through this one rule, so that the import the
// check recommends is the one that reads the list as the check says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "list/list_entry.h"

enum class BlankLineShape : std::uint8_t {
  kBetweenEntries,  // eight lines an entry, with blank lines between the entries
  kParagraphs,      // paragraphs of at most eight lines, a blank line ending each
  kNeither,
};

// "blank-between", "paragraphs" or "neither", for programs.
const char* BlankLineShapeName(BlankLineShape shape);

class BlankLines {
 public:
  // Takes the next line of the list, from the first on, and whether it is
  // blank: empty, or of spaces and tabs alone.
  void Line(std::uint64_t number, bool blank);

  // What the lines taken are. Entries of eight with blank lines between
  // them need a blank line behind an eighth with more text after it; where
  // paragraphs read the same entries, the lines are paragraphs.
  BlankLineShape shape() const;

  // Read as entries of eight: the first blank line that stands inside an
  // entry of all its eight lines, and that entry; 0 when there is none.
  std::uint64_t empty_field_line() const { return empty_field_line_; }
  std::size_t empty_field_entry() const { return empty_field_entry_; }
  // The first line behind an entry's eighth that is not blank; 0 if none.
  std::uint64_t not_between_line() const { return not_between_line_; }
  // Read as paragraphs: the first ninth line of one; 0 if none.
  std::uint64_t ninth_line() const { return ninth_line_; }

 private:
  // Entries of eight: the lines of the entry being read, 0 between entries.
  std::size_t in_entry_ = 0;
  std::size_t entries_ = 0;
  bool behind_eighth_ = false;  // blank lines behind an entry's eighth line
  bool separated_ = false;      // such blank lines, and text after them
  std::uint64_t pending_empty_line_ = 0;  // in the entry being read
  std::uint64_t empty_field_line_ = 0;
  std::size_t empty_field_entry_ = 0;
  std::uint64_t not_between_line_ = 0;
  // Paragraphs: the lines of the one being read.
  std::size_t in_paragraph_ = 0;
  std::uint64_t ninth_line_ = 0;
};

// Called for every line the check reads: defined here, to be made in line.
inline void BlankLines::Line(std::uint64_t number, bool blank) {
  in_paragraph_ = blank ? 0 : in_paragraph_ + 1;
  if (in_paragraph_ == kTextFields + 1 && ninth_line_ == 0) ninth_line_ = number;

  if (not_between_line_ != 0) return;
  if (in_entry_ == kTextFields) {
    if (!blank) {
      not_between_line_ = number;
      return;
    }
    in_entry_ = 0;
    behind_eighth_ = true;
    return;
  }
  if (in_entry_ == 0) {
    if (blank) return;  // before the first entry, or between two
    separated_ = separated_ || behind_eighth_;
    behind_eighth_ = false;
    pending_empty_line_ = 0;
    ++entries_;
  } else if (blank && pending_empty_line_ == 0) {
    pending_empty_line_ = number;
  }
  // A blank line inside an entry tells of an empty field once the entry
  // has its eight lines: in a last entry cut short, it may as well end a
  // paragraph.
  if (++in_entry_ == kTextFields && pending_empty_line_ != 0) {
    if (empty_field_line_ == 0) {
      empty_field_line_ = pending_empty_line_;
      empty_field_entry_ = entries_;
    }
    pending_empty_line_ = 0;
  }
}
