#include "common/console.h"

#include <cstring>

#include "common/fatal_stop.h"
#include "platform/write_all.h"

namespace {

// Large enough for the "Found: " lines of a full table and "Done!".
constexpr std::size_t kBufferSize = 16 * 1024;
char buffer[kBufferSize];
std::size_t held = 0;

platform::WriteOutcome WriteHeld() {
  platform::WriteOutcome outcome = platform::WriteAllToStdout(buffer, held);
  held = 0;
  return outcome;
}

}  // namespace

int ConsoleFlush() {
  platform::WriteOutcome outcome = WriteHeld();
  return outcome.ok() ? 0 : platform::ExitCodeFor(outcome);
}

platform::WriteOutcome ConsoleWriteNow(std::string_view text) {
  platform::WriteOutcome outcome = WriteHeld();
  return outcome.ok() ? platform::WriteAllToStdout(text.data(), text.size()) : outcome;
}

void ConsoleWrite(std::string_view text) {
  if (text.size() > kBufferSize - held) {
    ConsoleFlush();
    if (text.size() > kBufferSize) {
      platform::WriteAllToStdout(text.data(), text.size());
      return;
    }
  }
  std::memcpy(buffer + held, text.data(), text.size());
  held += text.size();
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}

void ConsoleWriteCheckedLine(std::string_view text, CheckSite site) {
  ConsoleWriteLine(text);
  if (int code = ConsoleFlush(); code != 0) FatalStop(code, site);
}
