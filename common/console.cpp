#include "common/console.h"

#include <cstdint>
#include <cstring>

#include "common/device_gate.h"
#include "common/fatal_stop.h"
#include "platform/write_all.h"

namespace {

// Large enough for the "Found: " lines of a full table and "Done!".
constexpr std::size_t kBufferSize = 16 * 1024;
char buffer[kBufferSize];
std::size_t held = 0;
// Whether a text went out with a '?' in the place of what a device acts on.
bool masked = false;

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

void ConsoleWriteShownLine(std::string_view text, platform::Device device) {
  if (device == platform::Device::kNone) return ConsoleWriteLine(text);
  bool shown_masked = PassGate(text, device, [](char c) {
    if (held == kBufferSize) ConsoleFlush();
    buffer[held++] = c;
  });
  masked = masked || shown_masked;
  ConsoleWrite("\r\n");
  ConsoleFlush();
}

void ConsoleSayMasked() {
  if (!masked) return;
  masked = false;
  constexpr std::string_view kNote =
      "Bytes of names that this device would act on are shown as ?; "
      "BBSLIST.INF holds them as they are.\r\n";
  // Unchecked, as the lines it is about: a terminal takes it in one write.
  platform::CurrentOs().WriteStderr(kNote.data(), kNote.size());
}

void ConsoleWriteCheckedLine(std::string_view text, CheckSite site) {
  ConsoleWriteLine(text);
  if (int code = ConsoleFlush(); code != 0) FatalStop(code, site);
}
