// Records turned back into text: the list format the converter reads, and
// JSON for other tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "companions/json_writer.h"
#include "list/list_entry.h"

// What is wrong with one field of a record, if anything.
enum class FieldFault { kNone, kTooLong, kHoldsCr, kHoldsEndMark };

// The text of a field: its length bytes, cut to the capacity when the length
// byte claims more.
std::string_view TextOf(const TextField& field);

// The first fault of `field`. Texts holding a CR or a Ctrl-Z cannot be
// written back as lines of a list.
FieldFault FaultOf(const TextField& field);

// Appends the eight texts of `entry`, each followed by CR LF, exactly as
// stored: converting the result again gives the same record.
void AppendAsList(const ListEntry& entry, std::string& out);

// `entry` as a JSON object with the members name, line2 to line8 (decoded
// from code page 437) and value.
Json EntryAsJson(const ListEntry& entry);

// Appends the header row of CSV, the fields' names parted by `separator`
// (a comma, or a semicolon as spreadsheets in locales with a decimal comma
// expect), and CR LF.
void AppendCsvHeader(std::string& out, char separator = ',');

// Appends `entry` as a row of CSV and CR LF: its eight texts decoded from
// code page 437 into UTF-8, a control byte as the glyph an MS-DOS screen
// shows for it, so that no cell holds a line break and the import takes
// each back as its byte; parted by `separator`; a cell quoted where it
// holds a comma, a semicolon, a quote or spaces at an end, its quotes
// doubled, and the first cell of a record whose texts are all empty, so
// that its row is no blank row.
void AppendAsCsv(const ListEntry& entry, std::string& out, char separator = ',');

// What a record holds beyond its eight texts, which a list cannot carry:
// bytes behind a text in its field, a Value other than 0, spare bytes that
// are not zero. The converter writes none of them.
struct BeyondTheTexts {
  std::vector<const char*> behind;  // the labels of the fields with bytes behind their texts
  std::uint16_t value = 0;
  bool spare = false;
  bool any() const { return !behind.empty() || value != 0 || spare; }
};
BeyondTheTexts BeyondTheTextsOf(const ListEntry& entry);

// Whether `bytes` are records: one or more whole records of 512 bytes,
// each length byte within its field's capacity. A text list never is: the
// length byte of line5 would be a control character below 8.
bool LooksLikeRecordFile(std::string_view bytes);

// Appends the names and capacities of the eight fields, in record order, as
// a JSON array of objects with `name` and `capacity`.
void AppendFieldsAsJson(std::string& out);
