// Buffered writing to standard output. Every line ends in CR LF and text
// goes out unchanged, but for a list's texts on a device. Output is held
// back until a checked line, a stop or a full buffer, so that a whole run
// usually takes a single write to a file or a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/check_site.h"
#include "platform/os.h"
#include "platform/write_all.h"

// The standard output of one run, and what it holds back.
class Console {
 public:
  // A console that writes through `os`, holding nothing yet.
  explicit Console(platform::Os& os) : os_(os) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Adds `text` to the output, unchecked: a failure to write it out is lost.
  void Write(std::string_view text);

  // Adds `text` and CR LF, unchecked.
  void WriteLine(std::string_view text);

  // Adds `text`, a text from the list, and CR LF, unchecked. On a device
  // (`device` not kNone) each byte or character it would act on goes out as
  // '?' through the device gate, and the line is written out at once, so
  // that a person sees it as soon as it is complete; to a file or a pipe the
  // text goes out as it is, held back with the rest.
  void WriteShownLine(std::string_view text, platform::Device device);

  // Says once on standard error that a text was shown with '?' in places,
  // if WriteShownLine did so: as the run ends.
  void SayMasked();

  // Adds `text` and CR LF and writes everything out at once; a failure is a
  // fatal stop at `site`.
  void WriteCheckedLine(std::string_view text, CheckSite site);

  // Writes out everything held back. Returns 0, or the exit code of the
  // failure; the held-back output is dropped either way.
  int Flush();

  // The operating system the console writes through, which ends the run.
  platform::Os& os() { return os_; }

 private:
  // Large enough for the "Found: " lines of a full table and "Done!".
  static constexpr std::size_t kBufferSize = 16 * 1024;

  platform::WriteOutcome WriteHeld();

  platform::Os& os_;
  std::size_t held_ = 0;
  // Whether a text went out with a '?' in the place of what a device acts on.
  bool masked_ = false;
  char buffer_[kBufferSize];
};
