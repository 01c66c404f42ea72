// The first row of a list kept in a spreadsheet and saved as CSV: the
// fields' names, which tell such a file from a list, for the import and the
// check alike.
#pragma once

#include <cstddef>
#include <string_view>

// The field that the cell `cell` names ("name", "line2" ... "line8", in any
// letter case, blanks around it left out), or kTextFields for none.
std::size_t FieldNamedBy(std::string_view cell);

// Whether `line` is a row of CSV whose cells, two or more, parted by commas,
// by semicolons or by tabs, each quoted or not, all name fields.
bool IsFieldNamesRow(std::string_view line);
