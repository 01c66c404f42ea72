// bbslist-check: tells what the converter will do with a list that a person
// may not expect, one line per finding in the form compilers use.
#pragma once

#include <span>
#include <string_view>

// Runs the check with its command-line arguments, the program's name left
// out, and returns the exit status: 0 when there is nothing to report, 1
// when there are findings, 2 for wrong arguments or a list that cannot be
// read.
int RunCheck(std::span<const std::string_view> args);
