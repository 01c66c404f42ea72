// Runs a piece of the program against a test double, in this process, and
// catches the exit that ends it.
#pragma once

#include <functional>
#include <optional>

#include "tests/doubles/fault_os.h"

// Puts `os` in place of the operating system, runs `body` and restores the
// native one. Returns the exit status if `body` ended the run, and nothing
// if it returned. What the run left open or allocated is cleaned up.
std::optional<int> RunWith(FaultOs& os, const std::function<void()>& body);

// Runs the whole conversion against `os`; returns its exit status.
int RunConversionWith(FaultOs& os);
