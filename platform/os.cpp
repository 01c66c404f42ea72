// Selection of the operating system the program talks to.
#include "platform/os.h"

#include <cstdlib>

namespace platform {
namespace {
Os* current_os = nullptr;
}  // namespace

Os& CurrentOs() { return current_os != nullptr ? *current_os : NativeOs(); }

void UseOs(Os* os) { current_os = os; }

void EndProcess(int status) {
  CurrentOs().Exit(status);
  std::abort();  // Exit does not return; this only tells the compiler so
}

}  // namespace platform
