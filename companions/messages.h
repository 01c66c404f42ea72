// What the companions say in the same words, wherever it is said: the
// file, line and column a message is of, where a message points, the
// converter's limit of entries, an empty list, a blank name, messages
// counted rather than shown, and what a control byte does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/hex.h"
#include "companions/blank_line_shape.h"

// "FILE:LINE:COLUMN: warning: TEXT" and a line end, the form of a message
// that editors jump to, with the severity given ("error", "warning",
// "note"); `shown_name` is the file's name as ShownName shows it.
std::string PlacedLine(std::string_view shown_name, std::uint64_t line, std::uint64_t column,
                       std::string_view severity, std::string_view text);

// "entry 2", or for one of its fields "entry 2, line3".
std::string EntryPlace(std::size_t entry);
std::string EntryPlace(std::size_t entry, const char* field);

// "entry 2", "entries 2 and 5", "entries 1, 3 and 4", the first ten named
// and the rest counted: the entries of `entries`, ascending.
std::string EntriesNamed(const std::vector<std::size_t>& entries);

// "a list holds at most 512": what the entry past the table is told.
std::string ListLimit();

// What the converter makes of a list with no entry, after the words that
// say why it is empty.
std::string EmptyListWords();

// The words of a blank line at the start of an entry's group, and of the
// shape the blank lines of the list have, `lines`, naming the import's
// option for it behind `remedy` ("import it with ").
std::string DescribeBlankName(std::uint64_t line, std::size_t entry, const BlankLines& lines,
                              std::string_view remedy);

// The option of the import that reads lines of `shape` whole, or nothing.
const char* BlankLineOption(BlankLineShape shape);

// "3 more errors not shown".
std::string MoreNotShown(std::uint64_t count, const char* what);

// Whether `byte` is a control byte, 00h to 1Fh or 7Fh: one that a screen,
// a terminal or a printer may act on rather than show.
constexpr bool IsControlByte(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The control byte `byte` named, and what it does where it is printed:
// "byte 07h, BEL, which rings the bell, on an MS-DOS screen and on a
// terminal".
std::string DescribeControlByte(std::uint8_t byte);

// "C3": a byte's code as a person reads it, as in "byte C3 is not UTF-8".
inline std::string HexByte(std::uint8_t byte) {
  std::string hex;
  AppendHex(hex, byte, 2);
  return hex;
}
