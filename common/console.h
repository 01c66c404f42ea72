// Buffered writing to standard output. Every line ends in CR LF and text
// goes out unchanged. Output is held back until a checked line, a stop or a
// full buffer, so that a whole run usually takes a single write.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/check_site.h"
#include "platform/write_all.h"

// Adds `text` to the output, unchecked: a failure to write it out is lost.
void ConsoleWrite(std::string_view text);

// Adds `text` and CR LF, unchecked.
void ConsoleWriteLine(std::string_view text);

// Forgets what is held, unwritten, as the end of the process does: for a
// run that continues in the same process, as the tests' runs do.
void ConsoleDiscard();

// Adds `text`, a text from the list, and CR LF, unchecked. `acts_on`, when
// standard output is a terminal, has a bit set for each byte the terminal
// would act on rather than show (a control, an escape), as
// Os::TerminalActsOn tells it; such a byte goes out as '?'. Without it
// (nullptr) the text goes out as it is.
void ConsoleWriteShownLine(std::string_view text, const std::uint8_t* acts_on);

// Adds `text` and CR LF and writes everything out at once; a failure is a
// fatal stop at `site`.
void ConsoleWriteCheckedLine(std::string_view text, CheckSite site);

// Writes out everything held back. Returns 0, or the exit code of the
// failure; the held-back output is dropped either way.
int ConsoleFlush();

// Writes out what is held back, then `text`.
platform::WriteOutcome ConsoleWriteNow(std::string_view text);
