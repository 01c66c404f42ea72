// What an import says of its input, as data first: a kind, a place, the
// entry and field, the character and substitute it is about and the options
// it names, and the words for a person made from them. A front end shows
// the words, or hands the data to a program, which then never reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"

// A place in the input: a 1-based line and column. The column counts bytes
// of UTF-8 and code page 437 text, and characters of the others.
struct InputPosition {
  std::uint64_t line;
  std::uint64_t column;
};

// The kinds of messages, errors first. ImportKindName gives each its name.
enum class ImportKind : std::uint8_t {
  kNotUtf8,          // a byte that is not UTF-8
  kNotWindows1252,   // a byte that stands for no character in Windows-1252
  kNotUtf16,         // an odd byte at the end, or a surrogate without its pair
  kNoForm,           // a character code page 437 has no form for, and no substitute
  kNeedsSubstitute,  // such a character with a substitute, which was not asked for
  kUnfitSubstitute,  // one whose substitute would be a CR, an LF or a Ctrl-Z
  kCr,               // a CR, in any form, inside a text: it would end the line
  kEndMark,          // a Ctrl-Z, in any form, inside a text: it would end the list
  kNinthLine,        // a ninth line in a paragraph
  kTooMany,          // a 513th entry
  kNotJson,          // text that is not JSON
  kNotDumpJson,      // JSON, but not an array of entries as the dump writes it
  kNotCsv,           // a quoted cell that does not close, or text after one
  kLineBreak,        // a line break inside a cell of CSV
  kUnknownKey,       // a key that names no field
  kDuplicateKey,     // a key given twice in one object
  kBadValue,         // a value that its key does not take
  kBadEdit,          // an edit of no known kind, or without what it needs
  kNoSuchEntry,      // an edit names an entry or a field that the list lacks
  kListFull,         // an edit would take the list past 512 entries
  kWouldEmpty,       // an input with no text, to replace a list that has some
  kDumpJson,         // the JSON of a dump given as text, without --from
  kCsvHeader,        // CSV whose first row names the fields, given as text
  kCannotRead,       // an input that cannot be opened or read
  kTooLarge,         // an input larger than any list that converts
  kCannotWrite,      // the list cannot be written where it is to go
  // Warnings: the list is made.
  kSubstituted,      // a character became its substitute
  kLonger,           // a text longer than its field
  kBlankLineGroups,  // blank lines between entries, read as lines
  kParagraphGap,     // a blank line in paragraphs that may stand for an empty field
  kEmptyInput,       // nothing to make entries of
  kShortLast,        // a last entry of fewer than eight lines
  kValueDropped,     // a value other than 0, which a list cannot carry
  kCrRun,            // CRs doubled in front of an LF, taken as one line end
  kByteOrderMark,    // a UTF-8 byte order mark in front of text of another encoding
  kNotShown,         // how many more messages of a severity there are
  kFromTerminal,     // standard input is a terminal: how to end what is typed
  kLatin1AsWindows,  // text named Latin-1 with bytes 80h to 9Fh, read as Windows-1252
  kAfterEndMark,     // text behind the first Ctrl-Z, which the converter never reads
  kNumberAsText,     // a JSON number for a text field, written as its text
  kNullAsEmpty,      // a JSON null for a field, taken as empty
  kNeedsNoSubstitute,  // a substitute of the user's for a character code page 437 has
  kOldPart,          // a part of a list written in parts before, beyond the parts now
  kTailInField,      // a text kept with the rest of its line is shorter than its field
  // Neither: what was done.
  kWritten,          // the list was written, with its entries, and where
  kToTerminal,       // an error: the list would go to a terminal, with no --output
  kLf,               // an error: an LF, given as its glyph, inside a text
  kControlGlyph,     // a warning: a glyph written as the control byte it stands for
  // Added since, errors and warnings alike (each says which it is):
  kBlankBetween,     // paragraphs asked of entries of eight with blank lines between them
  kCsvReading,       // warning: how a CSV table was read, where nothing said so
  kCsvMaybeHeader,   // warning: a first row read as an entry that could name the columns
  kLoneCr,           // warning: a CR alone ends a row of CSV
  kBlankRows,        // warning: rows of CSV with no text, skipped
  kRecordFile,       // a record file given for a list
  kUtf16NoMark,      // UTF-16 without a byte order mark, not read as such
  kOutOfMemory,      // the system gives no more memory
};

// A short fixed name for `kind`, such as "no-form", for programs.
const char* ImportKindName(ImportKind kind);

struct ImportMessage {
  bool error = false;  // an error, or a warning
  ImportKind kind = ImportKind::kNotShown;
  InputPosition at{1, 1};
  std::size_t entry = 0;              // from 1; 0 when it is about no one entry
  std::optional<std::size_t> field;   // 0 for the name to 7 for line8
  std::optional<char32_t> character;  // the character it is about
  std::string substitute;             // the substitute taken or offered, UTF-8
  std::vector<std::string> options;   // options of the command line it names
  std::string text;                   // the words for a person
};

// Why the import could not do what it was asked, in one form wherever it
// fails: the message's kind and words, and the system's own code where the
// system refused (ok where it did not).
struct Refusal {
  ImportKind kind;
  std::string text;
  platform::OsError error{};
};
