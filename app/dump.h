// bbslist-dump: turns the records of a BBSLIST.INF back into text, either
// the list the converter reads or JSON.
#pragma once

#include <span>
#include <string_view>

// Runs the dump with its command-line arguments, the program's name left
// out, and returns the exit status: 0, 1 for a fault in the input or its
// reading, 2 for wrong arguments.
int RunDump(std::span<const std::string_view> args);
