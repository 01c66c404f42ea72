// bbslist-check: reports what the converter will do with a list that a
// person may not expect.
#include <string_view>
#include <vector>

#include "app/check.h"
#include "platform/os.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  platform::EndProcess(RunCheck(args));
}
