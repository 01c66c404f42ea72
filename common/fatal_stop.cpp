#include "common/fatal_stop.h"

#include "common/console.h"
#include "platform/os.h"

namespace {

char HexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

char* PutHex4(char* out, std::uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = HexDigit(value >> shift);
  return out;
}

}  // namespace

void FatalStop(int code, CheckSite site) {
  // The stop has nowhere left to report its own failures, so the flush and
  // the line are not checked.
  ConsoleFlush();
  char line[] = "Runtime error 000 at 0000:0000.\r\n";
  line[14] = static_cast<char>('0' + code / 100 % 10);
  line[15] = static_cast<char>('0' + code / 10 % 10);
  line[16] = static_cast<char>('0' + code % 10);
  PutHex4(PutHex4(line + 21, site.segment) + 1, site.offset);
  ConsoleWrite(line);
  ConsoleFlush();
  platform::EndProcess(code);
}

void EndRun(int status) {
  ConsoleFlush();
  platform::EndProcess(status);
}
