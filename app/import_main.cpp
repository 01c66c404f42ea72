// bbslist-import: makes a list that the converter reads as meant.
#include <string>
#include <string_view>
#include <vector>

#include "app/import.h"
#include "platform/tool_os.h"

int main(int argc, char** argv) {
  std::vector<std::string> given = platform::CommandLineArguments(argc, argv);
  std::vector<std::string_view> args(given.begin() + (given.empty() ? 0 : 1), given.end());
  platform::EndProcess(RunImport(args));
}
