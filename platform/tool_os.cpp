// Selection of the operating system the companions talk to.
#include "platform/tool_os.h"

namespace platform {
namespace {
ToolOs* current_tool_os = nullptr;
}  // namespace

ToolOs& CurrentToolOs() { return current_tool_os != nullptr ? *current_tool_os : NativeToolOs(); }

void UseToolOs(ToolOs* os) {
  current_tool_os = os;
  UseOs(os);
}

// The converter's system is the companions' one where both run.
Os& NativeOs() { return NativeToolOs(); }

}  // namespace platform
