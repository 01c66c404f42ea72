// The CSV import: a list kept in a spreadsheet and saved as CSV, one row an
// entry. Read as RFC 4180 has it, with what spreadsheets write besides:
// commas or semicolons (Excel's choice by locale), CR LF or LF, a byte
// order mark, quotes doubled inside quoted cells.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "companions/csv_header.h"
#include "companions/list_import.h"
#include "companions/messages.h"
#include "list/list_bytes.h"
#include "list/list_entry.h"

namespace {

// One cell: its text, and where its characters stand in the input.
struct Cell {
  std::string text;
  std::size_t start = 0;  // the byte of the input where the cell begins
  // The byte of the input where each byte of `text` stands, when a quote
  // doubled inside the cell moved them apart; empty when they follow from
  // `start` one for one.
  std::vector<std::size_t> from;

  std::size_t Source(std::size_t offset) const {
    if (from.empty()) return start + offset;
    return offset < from.size() ? from[offset] : (from.empty() ? start : from.back() + 1);
  }
};

struct Row {
  std::vector<Cell> cells;
  std::size_t start = 0;
};

// How many of the first rows of `text` hold as many `separator`s outside
// quotes as the first does, and how many the first holds.
std::pair<std::size_t, std::size_t> Steadiness(std::string_view text, char separator) {
  constexpr std::size_t kRows = 20;
  std::size_t rows = 0, steady = 0, first = 0, count = 0;
  bool quoted = false;
  for (std::size_t i = 0; i <= text.size() && rows < kRows; ++i) {
    char c = i < text.size() ? text[i] : '\n';
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == separator) ++count;
    if (c != '\n' && !(c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) continue;
    if (rows++ == 0) first = count;
    steady += count == first;
    count = 0;
  }
  return {steady, first};
}

// The separator of a CSV text, the comma or the semicolon, as Excel writes
// one or the other by locale: the one that the first rows hold in the
// same number, then the one the first row holds more of, then the comma.
char SeparatorOf(std::string_view text) {
  auto [commas_steady, commas] = Steadiness(text, ',');
  auto [semicolons_steady, semicolons] = Steadiness(text, ';');
  if (semicolons > 0 && (semicolons_steady > commas_steady || commas == 0)) return ';';
  if (commas > 0 && commas_steady > semicolons_steady) return ',';
  return semicolons > commas ? ';' : ',';
}

// Reads the rows of `text`. A quote opens a quoted cell only at the cell's
// start; elsewhere it is a character of the cell. Returns false, with the
// byte of the fault in `fault`, for a quoted cell that never closes or is
// followed by more than a separator or a line end.
bool ReadRows(std::string_view text, char separator, std::vector<Row>& rows,
              std::size_t& fault) {
  std::size_t at = 0;
  while (at < text.size()) {
    Row row;
    row.start = at;
    for (bool more = true; more;) {
      Cell cell;
      cell.start = at;
      if (at < text.size() && text[at] == '"') {
        cell.start = ++at;
        bool shifted = false;
        for (;;) {
          if (at == text.size()) {
            fault = cell.start - 1;
            return false;
          }
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              if (!shifted) {
                for (std::size_t i = 0; i < cell.text.size(); ++i) cell.from.push_back(cell.start + i);
                shifted = true;
              }
              cell.text += '"';
              cell.from.push_back(at);
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          if (shifted) cell.from.push_back(at);
          cell.text += text[at++];
        }
        if (at < text.size() && text[at] != separator && text[at] != '\r' && text[at] != '\n') {
          fault = at;
          return false;
        }
      } else {
        std::size_t end = std::min(text.find_first_of(std::string{separator, '\r', '\n'}, at),
                                   text.size());
        cell.text = text.substr(at, end - at);
        at = end;
      }
      row.cells.push_back(std::move(cell));
      more = at < text.size() && text[at] == separator;
      if (more) ++at;
    }
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    rows.push_back(std::move(row));
  }
  return true;
}

std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == text.npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::size_t FieldNamed(std::string_view cell) { return FieldNamedBy(cell); }

bool IsBlankRow(const Row& row) {
  return std::all_of(row.cells.begin(), row.cells.end(),
                     [](const Cell& cell) { return IsBlankLine(cell.text); });
}

}  // namespace

bool LooksLikeCsvWithHeader(std::string_view input) {
  JsonText text = DecodeJsonText(input);  // the same marks: UTF-16, UTF-8
  return IsFieldNamesRow(text.text.substr(0, text.text.find_first_of("\r\n")));
}

ImportResult ImportCsv(std::string_view input, const TextImport& how) {
  ListBuilder builder(how.substitute, how.own);
  DecodedText decoded;
  if (!DecodeText(input, how.encoding, builder, decoded)) return builder.Finish();
  std::string_view text = decoded.text;
  TextPlaces places(text, decoded.characters);
  std::vector<Row> rows;
  std::size_t fault = 0;
  if (!ReadRows(text, SeparatorOf(text), rows, fault)) {
    builder.Fail(ImportKind::kNotCsv, places.At(fault),
                 text[fault] == '"' ? "a quoted cell that no quote closes"
                                    : "text after a quoted cell, which only a separator or a "
                                      "line end may follow");
    return builder.Finish();
  }
  // A first row that names the fields maps the columns by name.
  std::array<std::size_t, 64> columns{};
  std::size_t named = 0;
  std::size_t first_row = 0;
  bool header = !rows.empty() && FieldNamed(rows[0].cells[0].text) < kTextFields;
  if (header) {
    first_row = 1;
    unsigned seen = 0;
    for (const Cell& cell : rows[0].cells) {
      std::size_t field = FieldNamed(cell.text);
      std::size_t column = named + 1;
      if (field == kTextFields || (seen & 1u << field) || named == columns.size()) {
        builder.Fail(ImportKind::kUnknownKey, places.At(cell.start),
                     "column " + std::to_string(column) + ": " +
                         (field == kTextFields ? "\"" + Trimmed(cell.text) +
                                                     "\" names no field; the fields are name "
                                                     "and line2 to line8"
                                               : "\"" + Trimmed(cell.text) + "\" is named twice"));
        continue;
      }
      seen |= 1u << field;
      columns[named++] = field;
    }
  }
  std::size_t entries = 0;
  bool blank_told = false;
  bool any_text = false;
  for (std::size_t r = first_row; r < rows.size() && !builder.failed(); ++r) {
    const Row& row = rows[r];
    if (IsBlankRow(row) && !blank_told) {
      blank_told = true;
      builder.Warn(ImportKind::kEmptyInput, places.At(row.start),
                   "row " + std::to_string(r + 1) + " has no text, and makes an entry with "
                   "every field empty (reported once)");
    }
    any_text = any_text || !IsBlankRow(row);
    if (++entries > kTableSlots && !how.any_count) {
      builder.Fail(ImportKind::kTooMany, places.At(row.start),
                   "row " + std::to_string(r + 1) + " is " + EntryPlace(kTableSlots + 1) +
                       ", and " + ListLimit());
      break;
    }
    std::array<const Cell*, kTextFields> fields{};
    std::size_t limit = header ? named : kTextFields;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      if (c >= limit) {
        if (IsBlankLine(row.cells[c].text)) continue;  // spreadsheets leave empty cells behind
        builder.Fail(ImportKind::kUnknownKey, places.At(row.cells[c].start),
                     "row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) +
                         ": a cell beyond the " + std::to_string(limit) +
                         (header ? " columns the first row names" : " fields of an entry"));
        break;
      }
      fields[header ? columns[c] : c] = &row.cells[c];
    }
    for (std::size_t f = 0; f < kTextFields; ++f) {
      const Cell* cell = fields[f];
      if (cell == nullptr) {
        builder.AddText("", entries, f, [&](std::size_t) { return places.At(row.start); });
        continue;
      }
      auto locate = [&](std::size_t offset) { return places.At(cell->Source(offset)); };
      if (std::size_t line_break = cell->text.find_first_of("\r\n");
          line_break != std::string::npos) {
        builder.Report(true, [&] {
          return MessageAbout(ImportKind::kLineBreak, locate(line_break), entries, f,
                              "a line break inside the cell, which a line of the list cannot "
                              "hold");
        });
        continue;
      }
      if (decoded.cp437) {
        builder.AddCp437Text(cell->text, entries, f, locate);
      } else {
        builder.AddText(cell->text, entries, f, locate);
      }
    }
  }
  if (entries == 0 && !builder.failed()) {
    builder.Warn(ImportKind::kEmptyInput, {1, 1},
                 "no rows, so the list is empty: " + EmptyListWords());
  }
  ImportResult result = builder.Finish();
  result.no_text = !any_text;
  result.entries = entries;
  return result;
}
