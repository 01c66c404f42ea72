// One run of the converter, start to end: make sure BBSLIST.DAT can be
// opened, read it into the entry table, write BBSLIST.INF, release the
// memory and report completion.
#pragma once

// Runs the conversion in the current directory and ends the process with the
// run's exit status; it never returns.
[[noreturn]] void RunConversion();
