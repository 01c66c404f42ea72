// The two ways a run ends early or on time. Both write out what its console
// still holds back first; they are the only places that end the process.
#pragma once

#include "common/check_site.h"

class Console;

// Code of a request for memory that cannot be met.
inline constexpr int kOutOfMemoryCode = 203;

// Ends the run of `console` after a failed check: writes "Runtime error NNN
// at SSSS:OOOO." and CR LF to standard output and exits with `code` (1 to
// 255).
[[noreturn]] void FatalStop(Console& console, int code, CheckSite site);

// Ends the run of `console` with `status` after writing out standard
// output, unchecked.
[[noreturn]] void EndRun(Console& console, int status);
