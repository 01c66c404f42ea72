// Buffered writing to standard output. Every line ends in CR LF and text
// goes out unchanged, but for a list's texts on a device. Output is held
// back until a checked line, a stop or a full buffer, so that a whole run
// usually takes a single write to a file or a pipe.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/check_site.h"
#include "platform/os.h"
#include "platform/write_all.h"

// Adds `text` to the output, unchecked: a failure to write it out is lost.
void ConsoleWrite(std::string_view text);

// Adds `text` and CR LF, unchecked.
void ConsoleWriteLine(std::string_view text);

// Forgets what is held, unwritten, as the end of the process does: for a
// run that continues in the same process, as the tests' runs do.
void ConsoleDiscard();

// Adds `text`, a text from the list, and CR LF, unchecked. On a device
// (`device` not kNone) each byte or character it would act on goes out as
// '?' through the device gate, and the line is written out at once, so
// that a person sees it as soon as it is complete; to a file or a pipe the
// text goes out as it is, held back with the rest.
void ConsoleWriteShownLine(std::string_view text, platform::Device device);

// Says once on standard error that a text was shown with '?' in places,
// if ConsoleWriteShownLine did so: as the run ends.
void ConsoleSayMasked();

// Adds `text` and CR LF and writes everything out at once; a failure is a
// fatal stop at `site`.
void ConsoleWriteCheckedLine(std::string_view text, CheckSite site);

// Writes out everything held back. Returns 0, or the exit code of the
// failure; the held-back output is dropped either way.
int ConsoleFlush();

// Writes out what is held back, then `text`.
platform::WriteOutcome ConsoleWriteNow(std::string_view text);
