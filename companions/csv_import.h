// The import of CSV: a list kept in a spreadsheet and saved as CSV, one row
// an entry.
#pragma once

#include <string_view>

#include "companions/import_types.h"

// Imports CSV as spreadsheets save it (RFC 4180, commas, semicolons or
// tabs, Excel's "sep=" line, CR LF, LF or CR, quotes doubled in quoted
// cells), in the encoding asked for, one row an entry; rows with no text
// are skipped. A first row that names the fields ("name", "line2" ...
// "line8") names the columns' fields; otherwise the columns are the fields
// in order. A row of fewer cells leaves the rest of its fields empty; a
// cell beyond them, a column that names no field and a line break in a
// cell are errors; the texts are encoded as text is, substitutes and all.
// How the table was read, where the input or `how` did not say, is said.
ImportResult ImportCsv(std::string_view input, const TextImport& how = {});

// Whether `input` is CSV by its first line: Excel's "sep=" line, or a row
// of two or more cells, each of them naming a field.
bool LooksLikeCsvWithHeader(std::string_view input);
