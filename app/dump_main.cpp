// bbslist-dump: writes the records of BBSLIST.INF back as a list or as JSON.
#include <string_view>
#include <vector>

#include "app/dump.h"
#include "platform/os.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  platform::EndProcess(RunDump(args));
}
