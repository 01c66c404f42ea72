#include "common/console.h"

#include <cstring>

#include "common/fatal_stop.h"
#include "platform/os.h"

namespace {

// Large enough for the "Found: " lines of a full table and "Done!".
constexpr std::size_t kBufferSize = 16 * 1024;
char buffer[kBufferSize];
std::size_t held = 0;

ConsoleFault WriteOut(const char* data, std::size_t size) {
  while (size > 0) {
    platform::IoResult put = platform::CurrentOs().WriteStdout(data, size);
    if (!put.error.ok()) return {put.error};
    if (put.bytes == 0) return {{}, true};
    data += put.bytes;
    size -= put.bytes;
  }
  return {};
}

ConsoleFault WriteHeld() {
  ConsoleFault fault = WriteOut(buffer, held);
  held = 0;
  return fault;
}

}  // namespace

int ConsoleFlush() {
  ConsoleFault fault = WriteHeld();
  if (fault.stored_nothing) return kShortWriteCode;
  if (!fault.ok()) return platform::ExitCodeFor(fault.error, platform::Transfer::kWrite);
  return 0;
}

ConsoleFault ConsoleWriteNow(std::string_view text) {
  ConsoleFault fault = WriteHeld();
  return fault.ok() ? WriteOut(text.data(), text.size()) : fault;
}

void ConsoleWrite(std::string_view text) {
  if (text.size() > kBufferSize - held) {
    ConsoleFlush();
    if (text.size() > kBufferSize) {
      WriteOut(text.data(), text.size());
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
