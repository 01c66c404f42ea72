// bbslist-import: makes a list that the converter reads as meant, from
// UTF-8 text or from the JSON that bbslist-dump writes.
#pragma once

#include <span>
#include <string_view>

// Runs the import with its command-line arguments, the program's name left
// out, and returns the exit status: 0 when the list was made, 1 for an
// error in the input or in writing the list, 2 for wrong arguments.
int RunImport(std::span<const std::string_view> args);
