#include "common/console.h"

#include <cstdint>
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

void ConsoleDiscard() { held = 0; }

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

void ConsoleWriteShownLine(std::string_view text, const std::uint8_t* acts_on) {
  if (acts_on == nullptr) return ConsoleWriteLine(text);
  char shown[256];
  while (!text.empty()) {
    std::size_t count = text.size() < sizeof shown ? text.size() : sizeof shown;
    for (std::size_t i = 0; i < count; ++i) {
      auto byte = static_cast<std::uint8_t>(text[i]);
      shown[i] = (acts_on[byte / 8] >> byte % 8 & 1) ? '?' : text[i];
    }
    ConsoleWrite(std::string_view(shown, count));
    text.remove_prefix(count);
  }
  ConsoleWrite("\r\n");
}

void ConsoleWriteCheckedLine(std::string_view text, CheckSite site) {
  ConsoleWriteLine(text);
  if (int code = ConsoleFlush(); code != 0) FatalStop(code, site);
}
