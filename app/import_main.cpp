// bbslist-import: makes a list that the converter reads as meant.
#include <string_view>
#include <vector>

#include "app/import.h"
#include "platform/os.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  platform::EndProcess(RunImport(args));
}
