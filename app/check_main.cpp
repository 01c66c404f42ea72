// bbslist-check: reports what the converter will do with a list that a
// person may not expect.
#include <string>
#include <string_view>
#include <vector>

#include "app/check.h"
#include "platform/tool_os.h"

int main(int argc, char** argv) {
  std::vector<std::string> given = platform::CommandLineArguments(argc, argv);
  std::vector<std::string_view> args(given.begin() + (given.empty() ? 0 : 1), given.end());
  platform::EndProcess(RunCheck(args));
}
