// The check of a list: it reads a list exactly as the converter does, with
// the same line reader, and finds what the converter will do with it that a
// person may not expect. Front ends (bbslist-check, a page) only show the
// findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "companions/blank_line_shape.h"
#include "list/list_reader.h"
#include "platform/os.h"

// The kinds of findings. DescribeFinding holds the words for each.
enum class FindingKind : std::uint8_t {
  kCut,           // a line longer than its field: the rest is dropped
  // An LF not behind a CR, which is no line end: LF line ends, reported
  // once. One LF alone in a line that ends at a CR is kLfInLine instead.
  kLoneLf,
  kLfInLine,      // one LF inside a line of a CR LF list: text (reported once)
  // Lines of UTF-8 text: the first character of the first, and how many
  // there are; or the UTF-8 byte order mark that begins the list. Reported
  // once, when the list has been read.
  kUtf8,
  kAfterEndMark,  // bytes behind the first Ctrl-Z, which are ignored
  kTooMany,       // a 513th group: the converter stops with status 1
  kShortGroup,    // a last group of fewer than eight lines
  kEmptyList,     // nothing before the end: one empty entry
  // An entry whose name is a blank line and behind which the list goes on:
  // blank lines between the groups shift every line after them. Reported
  // once, and ahead of the findings of the entries before it.
  kBlankLineGroups,
  // A NUL byte, in a line or behind the end mark: text hardly ever holds
  // one, so the file is not the list it was taken for. Reported once.
  kNotText,
  // CR CR LF line ends, which the converter reads as a line end and an
  // empty line: every field after the first shifts. Reported once.
  kCrCrLf,
  // Bytes beyond ASCII that read as Windows-1252 text, not code page 437.
  // Reported once, when the list has been read.
  kWindows1252,
  // UTF-16 text, by its byte order mark or by a NUL beside each letter:
  // reported alone, in place of all that its bytes would give.
  kUtf16,
  // Bytes beyond ASCII that read as code page 850, MS-DOS's for western
  // Europe, where it differs from code page 437. Reported once, when the
  // list has been read.
  kCp850,
  // A first line that names the fields as a row of CSV does: a table saved
  // by a spreadsheet. Reported alone, in place of what its rows would give.
  kCsv,
  // A control byte in a field, other than a tab (and NUL and LF, which have
  // findings of their own): one finding for each byte, where it is first,
  // with the count of them all, when the list has been read.
  kControlByte,
};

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

// A short fixed name for each kind, for programs that read the findings:
// "cut", "lone-lf", "lf-in-line", "utf8", "after-end-mark", "too-many",
// "short-entry", "empty-list", "blank-line-groups", "not-text", "cr-cr-lf",
// "windows-1252", "utf16", "cp850", "csv" and "control-byte".
const char* FindingKindName(FindingKind kind);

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
