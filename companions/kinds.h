// The kinds of what the companions tell of a list, the check's findings
// and the import's messages, and the one table of their names: the fixed
// names that programs read in the JSON forms, and that the manual pages and
// the page use. Where the check and the import tell of the same thing, the
// two kinds share a name, and the table holds it once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The kinds of the check's findings. DescribeFinding holds the words for
// each.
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

// The count of the kinds above: one more than the last of them.
inline constexpr std::size_t kFindingKinds =
    static_cast<std::size_t>(FindingKind::kControlByte) + 1;

// The kinds of the import's messages, errors first.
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

// The count of the kinds above: one more than the last of them.
inline constexpr std::size_t kImportKinds =
    static_cast<std::size_t>(ImportKind::kOutOfMemory) + 1;

// How the import gives a message of its kind, as its manual page lists it.
// A count of messages not shown has the severity of those it counts.
enum class ImportSeverity : std::uint8_t { kError, kWarning, kNote };

// A kind's name, and whose kind it is: the check's, the import's, or both.
struct KindName {
  const char* name;
  std::optional<FindingKind> finding;
  std::optional<ImportKind> message;
  ImportSeverity severity = ImportSeverity::kError;  // of the import's kind
};

// Every name, once each, the check's first.
std::span<const KindName> KindNames();

// The name of `kind`, such as "short-entry", from the table.
const char* FindingKindName(FindingKind kind);
const char* ImportKindName(ImportKind kind);
