// Runs a piece of the program against a test double, in this process, and
// catches the exit that ends it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "companions/list_check.h"
#include "list/list_entry.h"

#include "tests/doubles/fault_os.h"

// Puts `os` in place of the operating system, runs `body` and restores the
// native one. Returns the exit status if `body` ended the run, and nothing
// if it returned. What the run left open or allocated is cleaned up.
std::optional<int> RunWith(FaultOs& os, const std::function<void()>& body);

// Runs the whole conversion against `os`; returns its exit status.
int RunConversionWith(FaultOs& os);

// What the reading pass made of a list.
struct ReadOutcome {
  std::optional<int> status;     // set if the pass ended the run
  std::string console;           // standard output, written out
  std::vector<ListEntry> entries;  // copies of the entries it held
};

// Runs the reading pass on `list` as BBSLIST.DAT, in memory, handed out
// `read_size` bytes at a time.
ReadOutcome ReadListFromMemory(const std::string& list, std::size_t read_size);

// What the check made of a list.
struct CheckOutcome {
  std::vector<Finding> findings;
  platform::OsError error;
};

// Runs the check on `list`, in memory, handed out `read_size` bytes at a
// time, with the faults of `plans`.
CheckOutcome CheckListFromMemory(const std::string& list, std::size_t read_size,
                                 const std::vector<FaultPlan>& plans = {});
