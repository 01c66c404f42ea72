// What every import takes and gives: how to read its input (the encoding,
// the shape of the lines, substitutes, the count of entries, CSV's
// separator and header), and the list made with the messages about it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "companions/import_message.h"

struct ImportResult {
  std::string list;  // empty when there are errors
  std::vector<ImportMessage> messages;
  bool failed = false;
  // The input held no text at all: nothing but line ends, spaces, tabs, a
  // byte order mark and end marks.
  bool no_text = false;
  // The entries of the list made, as the converter reads them; 0 for a
  // list of nothing.
  std::size_t entries = 0;
};

// At most this many bytes of input are taken: more than any list that
// converts could need, and a bound on the memory an import takes.
inline constexpr std::size_t kImportInputLimit = 16 << 20;

// How the bytes of a text input are read. A UTF-16 text with a byte order
// mark is read as UTF-16 whatever is asked; one without is read as UTF-16
// when asked, in the byte order asked. Text named Latin-1 is read as
// Windows-1252, which differs from it only where Latin-1 has control
// characters that no text holds, with a warning where it has such a byte.
enum class TextEncoding { kUtf8, kCp437, kWindows1252, kCp850, kLatin1, kUtf16Le, kUtf16Be };

// Substitutes of the user's own, for characters that code page 437 lacks:
// the text each becomes, in UTF-8, its characters ones that code page 437
// has. They come before the build's own.
struct OwnSubstitutes {
  std::string source;  // where they come from, as messages name it
  std::map<char32_t, std::string> table;
};

// Whether the first row of a CSV table names its columns: as the import
// finds it, or as given (--header, --no-header).
enum class CsvHeader { kFind, kNames, kNone };

struct TextImport {
  TextEncoding encoding = TextEncoding::kUtf8;
  // A blank line (empty, or spaces and tabs alone) ends an entry, in place
  // of eight lines making one.
  bool paragraphs = false;
  // Eight lines make an entry, blank ones too, and blank lines stand
  // between the entries.
  bool blank_between = false;
  // A character without a code page 437 form becomes its substitute.
  bool substitute = false;
  // With `substitute`, the user's own substitutes, if any.
  const OwnSubstitutes* own = nullptr;
  // More entries are taken than the converter reads, 512, for a list that
  // is to be written in parts.
  bool any_count = false;
  // CSV: the separator of the cells, 0 to find it; the first row.
  char separator = 0;
  CsvHeader header = CsvHeader::kFind;
};
