// The check of a list: it reads a list exactly as the converter does, with
// the same line reader, and finds what the converter will do with it that a
// person may not expect. Front ends (bbslist-check, a page) only show the
// findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "companions/blank_line_shape.h"
#include "companions/kinds.h"
#include "list/list_reader.h"
#include "platform/os.h"

// How many of the bytes that a cut drops a finding keeps, to show them.
inline constexpr std::size_t kDroppedSample = 40;

struct Finding {
  FindingKind kind;
  std::uint64_t line;    // as the converter counts lines, from 1
  std::uint64_t column;  // 1-based byte in that line
  std::size_t entry;     // from 1
  const char* field;     // "name", "line2" ... "line8"; null for the list
  std::size_t capacity;  // of the field
  // kCut: bytes dropped; kAfterEndMark: bytes ignored; kShortGroup: lines
  // the group has; kUtf8: lines of UTF-8 text; kControlByte: the byte's
  // places in fields; kUtf16: 0 by its byte order mark, 1 without one,
  // little-endian, 2 without one, big-endian.
  std::uint64_t count;
  // kUtf8: the character and its bytes (U+FEFF at line 1, column 1 for the
  // byte order mark);
  // kWindows1252 and kCp850: the first byte that reads so, in `bytes`;
  // kControlByte: the byte. kShortGroup: whether the one line
  // the group has is blank; kTooMany: whether every line from there on is.
  char32_t character;
  std::uint8_t bytes[4];
  std::size_t byte_count;
  bool blank;
  // kBlankLineGroups: where the blank lines of the whole list stand.
  BlankLines blank_lines;
  // kCut: the first bytes dropped, as the list holds them.
  std::uint8_t dropped[kDroppedSample];
  std::size_t dropped_size;
};

// The words for `finding`, without its position: what happens and, where it
// helps, what to do.
std::string DescribeFinding(const Finding& finding);

// Receives the findings as they are found.
class FindingSink {
 public:
  virtual void Report(const Finding& finding) = 0;

 protected:
  ~FindingSink() = default;
};

// Reads `list` to its end, as the converter would read it as BBSLIST.DAT,
// and reports every finding to `sink` as soon as it is found (a line's
// findings, then its group's, so not always in column order); memory stays
// the same whatever the list holds. Returns the error of a read that
// failed, or success.
platform::OsError CheckList(platform::FileHandle list, FindingSink& sink);
