#include "common/fatal_stop.h"

#include <cstdlib>

#include "common/console.h"
#include "common/hex.h"
#include "platform/os.h"

namespace {

[[noreturn]] void EndProcess(Console& console, int status) {
  console.os().Exit(status);
  std::abort();  // Exit does not return; this only tells the compiler so
}

}  // namespace

void FatalStop(Console& console, int code, CheckSite site) {
  // The stop has nowhere left to report its own failures, so the flush and
  // the line are not checked.
  console.Flush();
  char line[] = "Runtime error 000 at 0000:0000.\r\n";
  line[14] = static_cast<char>('0' + code / 100 % 10);
  line[15] = static_cast<char>('0' + code / 10 % 10);
  line[16] = static_cast<char>('0' + code % 10);
  WriteHexDigits(WriteHexDigits(line + 21, site.segment, 4) + 1, site.offset, 4);
  console.Write(line);
  console.Flush();
  console.SayMasked();
  EndProcess(console, code);
}

void EndRun(Console& console, int status) {
  console.Flush();
  console.SayMasked();
  EndProcess(console, status);
}
