#include "common/fatal_stop.h"

#include "common/console.h"
#include "common/hex.h"
#include "platform/os.h"

void FatalStop(int code, CheckSite site) {
  // The stop has nowhere left to report its own failures, so the flush and
  // the line are not checked.
  ConsoleFlush();
  char line[] = "Runtime error 000 at 0000:0000.\r\n";
  line[14] = static_cast<char>('0' + code / 100 % 10);
  line[15] = static_cast<char>('0' + code / 10 % 10);
  line[16] = static_cast<char>('0' + code % 10);
  WriteHexDigits(WriteHexDigits(line + 21, site.segment, 4) + 1, site.offset, 4);
  ConsoleWrite(line);
  ConsoleFlush();
  ConsoleSayMasked();
  platform::EndProcess(code);
}

void EndRun(int status) {
  ConsoleFlush();
  ConsoleSayMasked();
  platform::EndProcess(status);
}
