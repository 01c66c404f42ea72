/*
 * Matches cells, trimmed and in lower case, against the field labels; the row test splits the line
 * by one separator after another and puts its cells to the same match.
 */
#include "companions/csv_header.h"

#include <cctype>
#include <string>

#include "list/list_entry.h"

std::size_t FieldNamedBy(std::string_view cell) {
  std::size_t first = cell.find_first_not_of(" \t");
  if (first == cell.npos) return kTextFields;
  cell = cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
  if (cell.size() > 5) return kTextFields;  // longer than "line8"
  std::string name;
  for (char c : cell) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t f = 0; f < kTextFields; ++f) {
    if (name == FieldLabel(f)) return f;
  }
  return kTextFields;
}

bool IsFieldNamesRow(std::string_view line) {
  for (char separator : {',', ';', '\t'}) {
    std::size_t cells = 0;
    bool named = true;
    // With <=, a separator at the line's end still yields a last, empty cell, which names nothing:
    // "name,line2," fails.
    for (std::size_t at = 0; named && at <= line.size(); ++cells) {
      std::size_t end = line.find(separator, at);
      if (end == line.npos) end = line.size();
      std::string_view cell = line.substr(at, end - at);
      // A quoted name: its quotes around it, nothing else quoted.
      std::size_t open = cell.find('"');
      if (open != cell.npos) {
        std::size_t close = cell.find('"', open + 1);
        named = close != cell.npos &&
                cell.find_first_not_of(" \t") == open &&
                cell.find_last_not_of(" \t") == close;
        // With no closing quote, substr cuts the huge length to what is left, and named is already
        // false.
        cell = cell.substr(open + 1, close - open - 1);
      }
      named = named && FieldNamedBy(cell) < kTextFields;
      at = end + 1;
    }
    // A lone "name" counts one cell under each separator, so it is no such row.
    if (named && cells >= 2) return true;
  }
  return false;
}
