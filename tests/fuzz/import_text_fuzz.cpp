// Feeds arbitrary bytes to the text import. It either refuses them and
// makes no list, or makes a list that converts to entries holding exactly
// the input's lines, each cut to its field.
#include <cstdint>
#include <string>
#include <vector>

#include "list/list_import.h"
#include "tests/fuzz/require.h"
#include "tests/fuzz/import_invariants.h"

namespace {

// The input's lines: LF, CR LF and CR end them, an end at the very end
// starts no other, and one Ctrl-Z at the very end is no text.
std::vector<std::string> Lines(std::string input) {
  if (input.rfind("\xEF\xBB\xBF", 0) == 0) input.erase(0, 3);
  if (!input.empty() && input.back() == '\x1a') input.pop_back();  // the end mark
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\r' || input[i] == '\n') {
      if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += input[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  ImportResult result = ImportText(input);
  if (RequireMessagesAgree(result)) return 0;
  // UTF-16, by its byte order mark, is import_forms_fuzz's.
  if (input.rfind("\xFF\xFE", 0) == 0 || input.rfind("\xFE\xFF", 0) == 0) return 0;
  std::vector<std::string> lines = Lines(input);
  Require(lines.size() <= kTableSlots * 8, "at most 512 entries are made");
  RequireConvertsTo(result.list, lines);
  return 0;
}
