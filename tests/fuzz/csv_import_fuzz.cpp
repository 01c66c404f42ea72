// Feeds arbitrary bytes to the CSV import, which either refuses them with
// messages that say so or makes a list that converts. The same bytes, in
// UTF-8, are also taken as a table (a unit separator between cells, a
// record separator between rows), written as CSV by the plainest rule, every
// cell quoted and its quotes doubled, under a header row; the import must
// give back each cell, cut to its field, or refuse a table with a line break
// in a cell or a character that code page 437 lacks, or whose bytes are
// those of UTF-16 without its mark.
#include <cstdint>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "companions/csv_import.h"
#include "list/list_entry.h"
#include "tests/fuzz/import_invariants.h"
#include "tests/fuzz/require.h"

namespace {

std::vector<std::vector<std::string>> TableOf(const std::string& bytes) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  for (char c : bytes) {
    if (c == '\x1e' && rows.size() < kTableSlots) {
      rows.emplace_back(1);
    } else if (c == '\x1f') {
      if (rows.back().size() < kTextFields) rows.back().emplace_back();
    } else {
      rows.back().back() += c;
    }
  }
  return rows;
}

// Whether every character of `text` has a form in code page 437 that a line
// may hold, by the table the dump decodes with.
bool Writable(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()) + i,
                            text.size() - i);
    if (c.kind != Utf8Char::kValid) return false;
    std::optional<std::uint8_t> byte = Cp437FromUnicode(c.code);
    if (!byte || *byte == '\r' || *byte == '\n' || *byte == 0x1A) return false;
    i += c.length;
  }
  return true;
}

void RoundTrip(const std::string& bytes) {
  std::vector<std::vector<std::string>> table = TableOf(bytes);
  std::size_t columns = 0;
  for (const auto& row : table) columns = std::max(columns, row.size());
  std::string csv;
  for (std::size_t c = 0; c < columns; ++c) csv += std::string(c ? "," : "") + FieldLabel(c);
  csv += "\r\n";
  bool writable = true;
  std::vector<std::string> texts;
  for (const auto& row : table) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      csv += c ? ",\"" : "\"";
      for (char ch : row[c]) csv += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      csv += '"';
      writable = writable && Writable(row[c]) && ComposesToItself(row[c]);
    }
    csv += "\r\n";
    for (std::size_t f = 0; f < kTextFields; ++f) texts.push_back(f < row.size() ? row[f] : "");
  }
  ImportResult result = ImportCsv(csv);
  bool refused = RequireMessagesAgree(result);
  if (!writable) return;  // refused, or taken with what composing makes of it
  // Cells of NULs between letters make bytes of UTF-16 without its mark.
  if (RefusedAsUtf16(result)) return;
  Require(!refused, "a table of cells code page 437 can hold is taken");
  RequireConvertsTo(result.list, texts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ImportResult any = ImportCsv(bytes);
  if (!RequireMessagesAgree(any)) {
    ReadOutcome read = ReadListFromMemory(any.list, 1 << 20);
    Require(!read.status, "a list taken converts");
  }
  RoundTrip(bytes);
  return 0;
}
