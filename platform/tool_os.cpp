// Selection of the operating system the companions talk to.
#include "platform/tool_os.h"

#include <cstdlib>

namespace platform {
namespace {
ToolOs* current_tool_os = nullptr;
}  // namespace

ToolOs& CurrentToolOs() { return current_tool_os != nullptr ? *current_tool_os : NativeToolOs(); }

void UseToolOs(ToolOs* os) { current_tool_os = os; }

// The converter's system is the companions' one where both run.
Os& NativeOs() { return NativeToolOs(); }

void EndProcess(int status) {
  CurrentToolOs().Exit(status);
  std::abort();  // Exit does not return; this only tells the compiler so
}

}  // namespace platform
