// bbslist: converts the list BBSLIST.DAT in the current directory into the
// record file BBSLIST.INF. It takes no arguments; any given are ignored.
#include "convert/conversion.h"
#include "platform/os.h"

int main() {
  // Static, as the run's buffers are too large for MS-DOS's stack.
  static Conversion run(platform::NativeOs());
  run.Run();
}
