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

// Runs `body`, a piece of the program that talks to `os`. Returns the exit
// status if `body` ended the run, and nothing if it returned. What the run
// left open or allocated is cleaned up.
std::optional<int> RunCatchingExit(FaultOs& os, const std::function<void()>& body);

// The same with `os` in place of the operating system that the companions
// reach through CurrentToolOs, the native one restored after.
std::optional<int> RunWith(FaultOs& os, const std::function<void()>& body);

// Runs the whole conversion, a fresh run made with `os`; returns its exit
// status.
int RunConversionWith(FaultOs& os);

// What the reading pass made of a list.
struct ReadOutcome {
  std::optional<int> status;     // set if the pass ended the run
  std::string console;           // standard output, written out
  std::vector<ListEntry> entries;  // the entries it held, as their records
};

// Runs the reading pass of a fresh run on `list` as BBSLIST.DAT, in memory,
// handed out `read_size` bytes at a time, and then the writing pass, whose
// records tell the entries that the reading pass held.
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
