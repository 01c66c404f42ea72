// The CSV import: a list kept in a spreadsheet and saved as CSV, one row an
// entry. Read as RFC 4180 has it, with what spreadsheets write besides:
// commas, semicolons (Excel's choice by locale) or tabs (its "Unicode
// Text"), Excel's "sep=" line, CR LF, LF or CR, a byte order mark, quotes
// doubled inside quoted cells. How the table was read where nothing said
// so (the separator, whether the first row names the columns) is said once.
// The rows are read one at a time, each cell a place in the text, so that
// memory stays in proportion to the input and the list made.
#include "companions/csv_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "charset/shown_text.h"
#include "companions/csv_header.h"
#include "companions/list_builder.h"
#include "companions/messages.h"
#include "companions/text_decoding.h"
#include "companions/text_places.h"
#include "list/list_bytes.h"
#include "list/list_entry.h"

namespace {

// One cell: where its characters stand in the text, without the quotes
// around a quoted one.
struct Cell {
  std::size_t start = 0;
  std::size_t end = 0;
  bool quoted = false;
  bool doubled = false;  // holds quotes doubled, each one quote of the text
};

// The cells of a row kept, at most this many: a row of more is an error
// at its first cell with text beyond the columns, which is kept apart.
constexpr std::size_t kKeptCells = 64;

struct Row {
  std::vector<Cell> cells;
  std::size_t start = 0;
  std::size_t end = 0;  // where the next row starts
  std::size_t more_text = std::string_view::npos;  // a cell with text beyond kKeptCells
};

// What ends a row outside quotes, as the text import ends lines.
struct RowEnds {
  std::size_t lone_cr = std::string_view::npos;  // the first CR with no LF behind it
  std::size_t cr_run = std::string_view::npos;   // the first row end of CRs doubled before an LF
};

// Reads the rows of a text one at a time. A quote opens a quoted cell only
// at the cell's start; elsewhere it is a character of the cell.
class CsvRows {
 public:
  CsvRows(std::string_view text, std::string_view separators, std::size_t from = 0)
      : text_(text), at_(from) {
    for (char c : separators) separator_[static_cast<unsigned char>(c)] = true;
    ends_cell_ = separator_;
    ends_cell_['\r'] = ends_cell_['\n'] = true;
  }

  // Reads the next row into `row`; false at the end of the text, or at a
  // quoted cell that never closes or is followed by more than a separator
  // or a row end (then fault() tells where).
  bool Next(Row& row) {
    if (at_ >= text_.size() || fault_ != std::string_view::npos) return false;
    row.cells.clear();
    row.start = at_;
    row.more_text = std::string_view::npos;
    for (bool more = true; more;) {
      Cell cell;
      if (!ReadCell(cell)) return false;
      if (row.cells.size() < kKeptCells) {
        row.cells.push_back(cell);
      } else if (row.more_text == std::string_view::npos && !IsBlank(cell)) {
        row.more_text = cell.start;
      }
      more = at_ < text_.size() && IsSeparator(text_[at_]);
      if (more) ++at_;
    }
    EndRow();
    row.end = at_;
    return true;
  }

  std::size_t fault() const { return fault_; }
  const RowEnds& ends() const { return ends_; }
  std::size_t at() const { return at_; }

  // The text of `cell`, its doubled quotes undone in `scratch`.
  std::string_view TextOf(const Cell& cell, std::string& scratch) const {
    std::string_view raw = text_.substr(cell.start, cell.end - cell.start);
    if (!cell.doubled) return raw;
    scratch.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      scratch += raw[i];
      if (raw[i] == '"') ++i;
    }
    return scratch;
  }

  // Where byte `offset` of the text of `cell` (at most its end) stands in
  // the text: past each doubled quote before it. Asked only for a message,
  // from the start.
  std::size_t Source(const Cell& cell, std::size_t offset) const {
    if (!cell.doubled) return cell.start + offset;
    std::size_t at = cell.start;
    for (std::size_t i = 0; i < offset; ++i) at += text_[at] == '"' ? 2 : 1;
    return at;
  }

  // Whether a cell holds no text: nothing, or spaces and tabs, unquoted. A
  // cell in quotes was written so on purpose, even an empty one.
  bool IsBlank(const Cell& cell) const {
    return !cell.quoted && IsBlankLine(text_.substr(cell.start, cell.end - cell.start));
  }

 private:
  bool IsSeparator(char c) const { return separator_[static_cast<unsigned char>(c)]; }
  bool EndsCell(char c) const { return ends_cell_[static_cast<unsigned char>(c)]; }

  bool ReadCell(Cell& cell) {
    if (at_ < text_.size() && text_[at_] == '"') {
      cell.quoted = true;
      cell.start = ++at_;
      for (;;) {
        std::size_t quote = text_.find('"', at_);
        if (quote == std::string_view::npos) {
          fault_ = cell.start - 1;
          return false;
        }
        at_ = quote + 1;
        if (at_ < text_.size() && text_[at_] == '"') {
          cell.doubled = true;
          ++at_;
          continue;
        }
        cell.end = quote;
        break;
      }
      if (at_ < text_.size() && !EndsCell(text_[at_])) {
        fault_ = at_;
        return false;
      }
      return true;
    }
    cell.start = at_;
    while (at_ < text_.size() && !EndsCell(text_[at_])) ++at_;
    cell.end = at_;
    return true;
  }

  // Takes the row end: an LF, CRs and the LF behind them, or one CR alone.
  void EndRow() {
    if (at_ >= text_.size()) return;
    if (text_[at_] == '\n') {
      ++at_;
      return;
    }
    std::size_t run_end = std::min(text_.find_first_not_of('\r', at_), text_.size());
    if (run_end < text_.size() && text_[run_end] == '\n') {
      if (run_end - at_ > 1 && ends_.cr_run == std::string_view::npos) ends_.cr_run = at_;
      at_ = run_end + 1;
      return;
    }
    if (ends_.lone_cr == std::string_view::npos) ends_.lone_cr = at_;
    ++at_;
  }

  std::string_view text_;
  std::array<bool, 256> separator_{};  // by byte
  std::array<bool, 256> ends_cell_{};  // a separator, CR or LF
  std::size_t at_;
  std::size_t fault_ = std::string_view::npos;
  RowEnds ends_;
};

std::string Lower(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The field a header cell names, or kTextFields for none.
std::size_t FieldNamed(std::string_view cell) { return FieldNamedBy(cell); }

// Whether a cell could be the name of a column in a person's own words,
// and hardly a field's content: a short word or a few, of letters (any
// beyond ASCII too), spaces and . _ - # / & ', and digits only at the end
// ("Phone 2"). A phone number, a speed or a town with its state is none.
bool CouldNameAColumn(std::string_view cell) {
  std::string_view text = Trimmed(cell);
  if (text.empty() || text.size() > 30) return false;
  // ASCII letters, whatever the C library's locale, and any byte beyond.
  auto letter = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
  };
  if (!letter(static_cast<unsigned char>(text[0]))) return false;
  std::size_t digits = text.find_first_of("0123456789");
  if (digits != std::string::npos &&
      text.find_first_not_of("0123456789", digits) != std::string::npos) {
    return false;
  }
  return std::all_of(text.begin(), text.begin() + std::min(digits, text.size()), [&](char c) {
    return letter(static_cast<unsigned char>(c)) || std::string_view(" ._-#/&'").find(c) !=
                                                          std::string_view::npos;
  });
}

// The name of a separator in the words of a message.
std::string SeparatorWords(char separator) {
  switch (separator) {
    case ',': return "commas";
    case ';': return "semicolons";
    case '\t': return "tabs";
    default: return std::string("\"") + separator + "\"s";
  }
}

// Excel's first line "sep=;" (any letter case), which names the separator,
// perhaps with more of it behind as empty cells; its separator, or 0.
char SeparatorLine(std::string_view text, std::size_t& line_end) {
  std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
  std::string_view line = text.substr(0, end);
  if (line.size() < 5 || Lower(line.substr(0, 4)) != "sep=") return 0;
  char separator = line[4];
  if (separator == '"' || line.find_first_not_of(separator, 4) != std::string_view::npos) return 0;
  line_end = end;
  if (end < text.size()) {
    std::size_t run_end = std::min(text.find_first_not_of('\r', end), text.size());
    line_end = run_end < text.size() && text[run_end] == '\n' ? run_end + 1 : end + 1;
  }
  return separator;
}

// Whether the row at `from`, read with commas and semicolons alike, holds
// both and is two or more names of fields: a header row typed with both
// between the names.
bool NamesFieldsWithBoth(std::string_view text, std::size_t from, Row& row);

// The separator of a CSV text, from the first rows that hold text: of the
// comma, the semicolon and the tab, the one that most rows hold in the
// same number, more of them at a tie, the comma first then; 0 when no row
// holds any. A first row of fields' names with both commas and semicolons
// between them is left out.
char SeparatorOf(std::string_view text, std::size_t from) {
  constexpr std::size_t kRows = 20;
  Row first;
  bool skip_first = NamesFieldsWithBoth(text, from, first);
  char best = 0;
  std::size_t best_rows = 0, best_count = 0;
  for (char candidate : {',', ';', '\t'}) {
    char separators[] = {candidate, '\0'};
    CsvRows rows(text, separators, skip_first ? first.end : from);
    std::vector<std::size_t> counts;
    Row row;
    // Rows of no text are passed over, as many as a table has at its start.
    for (std::size_t read = 0; counts.size() < kRows && read < 1000 && rows.Next(row); ++read) {
      bool blank = std::all_of(row.cells.begin(), row.cells.end(),
                               [&](const Cell& c) { return rows.IsBlank(c); });
      if (!blank || row.cells.size() > 1) counts.push_back(row.cells.size() - 1);
    }
    for (std::size_t count : counts) {
      if (count == 0) continue;
      auto same = static_cast<std::size_t>(std::count(counts.begin(), counts.end(), count));
      if (same > best_rows || (same == best_rows && count > best_count)) {
        best = candidate;
        best_rows = same;
        best_count = count;
      }
    }
  }
  return best;
}

// Whether the cells of `row` name the fields: the first does, or two or
// more do and they are most of the cells with text.
template <class Text>
bool NamesFields(const Row& row, const Text& text_of) {
  std::size_t named = 0, texts = 0;
  for (const Cell& cell : row.cells) {
    std::string_view text = text_of(cell);
    if (IsBlankLine(text)) continue;
    ++texts;
    named += FieldNamed(text) < kTextFields;
  }
  if (row.cells.empty()) return false;
  return FieldNamed(text_of(row.cells[0])) < kTextFields || (named >= 2 && named * 2 > texts);
}

bool NamesFieldsWithBoth(std::string_view text, std::size_t from, Row& row) {
  CsvRows both(text, ",;", from);
  std::string scratch;
  std::size_t names = 0;
  if (!both.Next(row)) return false;
  std::string_view line = text.substr(row.start, row.end - row.start);
  if (line.find(',') == line.npos || line.find(';') == line.npos) return false;
  for (const Cell& cell : row.cells) {
    if (both.IsBlank(cell)) continue;
    if (FieldNamed(both.TextOf(cell, scratch)) == kTextFields) return false;
    ++names;
  }
  return names >= 2;
}

class CsvImport {
 public:
  CsvImport(ListBuilder& builder, const DecodedText& decoded, const TextImport& how)
      : builder_(builder), decoded_(decoded), how_(how), text_(decoded.text),
        places_(text_, decoded.characters) {}

  // Reads the table; false when it is no CSV.
  void Run() {
    std::size_t from = 0;
    char separator = how_.separator;
    char named_by_line = SeparatorLine(text_, from);
    if (separator == 0) separator = named_by_line;
    bool found = separator == 0;
    bool none = false;  // found, and no row holds one
    if (found) {
      separator = SeparatorOf(text_, from);
      none = separator == 0;
    }
    if (separator == 0) separator = ',';
    separators_[0] = separator;
    CsvRows rows(text_, separators_, from);
    Row row;
    std::size_t number = 0;  // of rows, blank ones too
    bool first = true;
    while (!builder_.failed() && rows.Next(row)) {
      ++number;
      if (IsBlankRow(rows, row)) {
        if (blank_rows_++ == 0) first_blank_ = {row.start, number};
        continue;
      }
      if (first) {
        first = false;
        ReadFirstRow(rows, row, separator, found && !none, found && none, named_by_line);
        if (header_) continue;
      }
      AddEntry(rows, row, number);
    }
    if (rows.fault() != std::string_view::npos) {
      std::size_t fault = rows.fault();
      builder_.TellError(ImportKind::kNotCsv, places_.At(fault),
                         text_[fault] == '"' ? "a quoted cell that no quote closes"
                                        : "text after a quoted cell, which only a separator "
                                          "or a line end may follow");
      return;
    }
    if (builder_.failed()) return;
    SayRowEnds(rows.ends());
    if (blank_rows_ > 0) {
      builder_.TellWarning(ImportKind::kBlankRows, places_.At(first_blank_.first),
                           "row " + std::to_string(first_blank_.second) + " has no text" +
                               (blank_rows_ > 1 ? ", and neither have " +
                                               std::to_string(blank_rows_ - 1) + " more rows"
                                         : std::string()) +
                               ": such rows make no entry, and are skipped (reported once)");
    }
    if (entries_ == 0) {
      builder_.TellWarning(ImportKind::kEmptyInput, {1, 1},
                           "no rows, so the list is empty: " + EmptyListWords());
    }
  }

  bool any_text() const { return entries_ > 0; }
  std::size_t entries() const { return entries_; }

 private:
  bool IsBlankRow(const CsvRows& rows, const Row& row) const {
    return row.more_text == std::string_view::npos &&
           std::all_of(row.cells.begin(), row.cells.end(),
                       [&](const Cell& cell) { return rows.IsBlank(cell); });
  }

  // The first row with text: the names of the columns, or entry 1. What
  // was found rather than given is said.
  // `found`: the separator was found in the rows; `none`: no row holds any.
  void ReadFirstRow(const CsvRows& rows, const Row& row, char separator, bool found, bool none,
                    char named_by_line) {
    auto text_of = [&](const Cell& cell) { return rows.TextOf(cell, scratch_); };
    bool by_names = NamesFields(row, text_of);
    bool all_named = std::all_of(row.cells.begin(), row.cells.end(), [&](const Cell& c) {
      return rows.IsBlank(c) || FieldNamed(text_of(c)) < kTextFields;
    });
    // Names of the fields with commas and semicolons mixed between them.
    Row mixed;
    CsvRows both(text_, ",;", row.start);
    bool mixed_names = !all_named && separator != '\t' && NamesFieldsMixed(both, row, mixed);
    std::string read_as = SeparatorRead(separator, found, none, named_by_line);
    ImportMessage maybe;  // a first row that could name the columns
    switch (how_.header) {
      case CsvHeader::kNone:
        break;
      case CsvHeader::kNames:
        header_ = true;
        if (by_names || mixed_names) {
          MapByName(mixed_names ? both : rows, mixed_names ? mixed : row);
        }
        break;
      case CsvHeader::kFind:
        if (by_names || mixed_names) {
          header_ = true;
          MapByName(mixed_names ? both : rows, mixed_names ? mixed : row);
          if (!read_as.empty()) read_as += "; ";
          read_as += std::string("row 1 names the columns") +
                     (mixed_names ? ", with both commas and semicolons between the names" : "") +
                     ", and is no entry (--no-header makes it entry 1)";
        } else if (CouldBeNames(rows, row)) {
          maybe = MaybeNames(rows, row);
        }
        break;
    }
    if (!read_as.empty()) {
      ImportMessage message;
      message.kind = ImportKind::kCsvReading;
      message.at = {1, 1};
      if (found || none) message.options.push_back("--separator");
      if (header_ && how_.header == CsvHeader::kFind) message.options.push_back("--no-header");
      message.text = "read as CSV: " + read_as;
      builder_.Tell(std::move(message));
    }
    if (!maybe.text.empty()) builder_.Tell(std::move(maybe));
  }

  // Whether the first row, `row`, read again by `both` with commas and
  // semicolons alike as `mixed`, is more cells than `row`, each blank or
  // naming a field.
  bool NamesFieldsMixed(CsvRows& both, const Row& row, Row& mixed) {
    return both.Next(mixed) && mixed.cells.size() > row.cells.size() &&
           std::all_of(mixed.cells.begin(), mixed.cells.end(), [&](const Cell& c) {
             return both.IsBlank(c) || FieldNamed(both.TextOf(c, scratch_)) < kTextFields;
           });
  }

  // How the separator was chosen, where the input or the options did not
  // say: by Excel's line `named_by_line`, `found` in the rows, or `none`
  // found. Empty when the options gave it.
  std::string SeparatorRead(char separator, bool found, bool none, char named_by_line) const {
    if (named_by_line != 0) {
      return "the first line, sep=" + std::string(1, named_by_line) +
             (how_.separator != 0 ? ", is no row"
                                  : ", makes " + SeparatorWords(named_by_line) +
                                        " the separator, and is no row");
    }
    if (found) {
      return SeparatorWords(separator) +
             " separate the cells, as the first rows hold them in the same number "
             "(--separator chooses another)";
    }
    if (none) {
      return "each row is one cell, since no row holds a comma, a semicolon or a tab "
             "(--separator chooses a separator)";
    }
    return {};
  }

  // The warning for a first row, `row`, read as entry 1, whose cells could
  // name the columns.
  ImportMessage MaybeNames(const CsvRows& rows, const Row& row) {
    std::string cells;
    for (const Cell& cell : row.cells) {
      std::string_view text = Trimmed(rows.TextOf(cell, scratch_));
      if (text.empty()) continue;
      cells += cells.empty() ? "\"" : ", \"";
      cells += ShownText(text);
      cells += '"';
    }
    ImportMessage maybe;
    maybe.kind = ImportKind::kCsvMaybeHeader;
    maybe.at = places_.At(row.start);
    maybe.entry = 1;
    maybe.options = {"--header", "--no-header"};
    maybe.text = "row 1, " + cells +
                 ", is read as entry 1, but its cells could name the columns: with "
                 "--header it is read as their names, the columns being the fields in "
                 "order, and --no-header reads it as an entry without this warning";
    return maybe;
  }

  // Whether the first row, not naming the fields, could name the columns:
  // two cells or more, each with text that could be a column's name, and
  // below it a row with a cell that could not.
  bool CouldBeNames(const CsvRows& rows, const Row& row) {
    std::size_t texts = 0;
    bool gap = false;
    for (const Cell& cell : row.cells) {
      std::string_view text = rows.TextOf(cell, scratch_);
      if (IsBlankLine(text)) {
        gap = true;
        continue;
      }
      if (gap || !CouldNameAColumn(text)) return false;
      ++texts;
    }
    if (texts < 2) return false;
    CsvRows below(text_, separators_, rows.at());
    Row next;
    std::size_t seen = 0;
    while (seen < 20 && below.Next(next)) {
      if (IsBlankRow(below, next)) continue;
      ++seen;
      for (const Cell& cell : next.cells) {
        std::string_view text = below.TextOf(cell, scratch_);
        if (!IsBlankLine(text) && !CouldNameAColumn(text)) return true;
      }
    }
    return false;
  }

  // Maps the columns by the fields the cells of `row` name.
  void MapByName(const CsvRows& rows, const Row& row) {
    named_ = 0;
    unsigned seen = 0;
    // Spreadsheets leave empty cells behind the last name.
    std::size_t cells = row.cells.size();
    while (cells > 0 && rows.IsBlank(row.cells[cells - 1])) --cells;
    for (std::size_t c = 0; c < cells; ++c) {
      const Cell& cell = row.cells[c];
      std::string_view text = Trimmed(rows.TextOf(cell, scratch_));
      std::size_t field = FieldNamed(text);
      if (field == kTextFields || (seen & 1u << field)) {
        std::string words = "row 1, column " + std::to_string(c + 1) + ": \"";
        words += ShownText(text);
        words += field == kTextFields ? "\" names no field; the fields are name and line2 to line8"
                                      : "\" is named twice";
        builder_.TellError(ImportKind::kUnknownKey, places_.At(cell.start), std::move(words));
        continue;
      }
      seen |= 1u << field;
      columns_[named_++] = field;
    }
    by_name_ = true;
  }

  void AddEntry(const CsvRows& rows, const Row& row, std::size_t number) {
    if (++entries_ > kTableSlots && !how_.any_count) {
      builder_.TellError(ImportKind::kTooMany, places_.At(row.start),
                         "row " + std::to_string(number) + " is " + EntryPlace(kTableSlots + 1) +
                             ", and " + ListLimit());
      return;
    }
    std::array<const Cell*, kTextFields> fields{};
    std::size_t limit = by_name_ ? named_ : kTextFields;
    std::size_t beyond = std::string_view::npos, beyond_column = 0;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      if (c < limit) {
        fields[by_name_ ? columns_[c] : c] = &row.cells[c];
      } else if (!rows.IsBlank(row.cells[c])) {  // spreadsheets leave empty cells behind
        beyond = row.cells[c].start;
        beyond_column = c + 1;
        break;
      }
    }
    if (beyond == std::string_view::npos && row.more_text != std::string_view::npos) {
      beyond = row.more_text;
    }
    if (beyond != std::string_view::npos) {
      builder_.TellError(ImportKind::kUnknownKey, places_.At(beyond),
                         "row " + std::to_string(number) +
                             (beyond_column != 0 ? ", column " + std::to_string(beyond_column)
                                                 : "") +
                             ": a cell beyond the " + std::to_string(limit) +
                             (by_name_ ? " columns the first row names" : " fields of an entry"));
      return;
    }
    for (std::size_t f = 0; f < kTextFields; ++f) {
      const Cell* cell = fields[f];
      if (cell == nullptr) {
        builder_.AddText("", entries_, f, [&](std::size_t) { return places_.At(row.start); });
        continue;
      }
      std::string_view text = rows.TextOf(*cell, scratch_);
      auto locate = [&](std::size_t offset) { return places_.At(rows.Source(*cell, offset)); };
      if (std::size_t line_break = text.find_first_of("\r\n"); line_break != text.npos) {
        builder_.TellIfShown(true, [&] {
          return MessageAbout(ImportKind::kLineBreak, locate(line_break), entries_, f,
                              "a line break inside the cell, which a line of the list cannot "
                              "hold");
        });
        continue;
      }
      if (decoded_.cp437) {
        builder_.AddCp437Text(text, entries_, f, locate);
      } else {
        builder_.AddText(text, entries_, f, locate);
      }
    }
  }

  void SayRowEnds(const RowEnds& ends) {
    if (ends.cr_run != std::string_view::npos) {
      builder_.TellWarning(ImportKind::kCrRun, places_.At(ends.cr_run),
                           "the row ends in CRs doubled in front of an LF, as a table with CR "
                           "LF line ends that was converted once more has them: each such end "
                           "is taken as one row end (reported once)");
    }
    if (ends.lone_cr != std::string_view::npos) {
      builder_.TellWarning(ImportKind::kLoneCr, places_.At(ends.lone_cr),
                           "a CR without an LF behind it, outside quotes, ends the row here, as "
                           "old Macintosh programs end lines (reported once)");
    }
  }

  ListBuilder& builder_;
  const DecodedText& decoded_;
  const TextImport& how_;
  std::string_view text_;
  TextPlaces places_;
  char separators_[2] = {',', '\0'};
  std::string scratch_;  // the text of a cell with doubled quotes
  bool header_ = false;
  bool by_name_ = false;
  std::array<std::size_t, kKeptCells> columns_{};
  std::size_t named_ = 0;
  std::size_t entries_ = 0;
  std::size_t blank_rows_ = 0;
  std::pair<std::size_t, std::size_t> first_blank_;  // its byte and its row
};

}  // namespace

bool LooksLikeCsvWithHeader(std::string_view input) {
  JsonText decoded = DecodeJsonText(input);  // the same marks: UTF-16, UTF-8
  std::string_view text = decoded.text;
  std::size_t from = 0;
  return SeparatorLine(text, from) != 0 ||
         IsFieldNamesRow(text.substr(0, text.find_first_of("\r\n")));
}

ImportResult ImportCsv(std::string_view input, const TextImport& how) {
  ListBuilder builder(how.substitute, how.own);
  DecodedText decoded;
  if (!DecodeText(input, how.encoding, builder, decoded)) return builder.Finish();
  CsvImport csv(builder, decoded, how);
  csv.Run();
  ImportResult result = builder.Finish();
  result.no_text = !csv.any_text();
  result.entries = csv.entries();
  return result;
}
