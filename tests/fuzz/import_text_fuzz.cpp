// Feeds arbitrary bytes to the text import. It either refuses them and
// makes no list, or makes a list that converts to entries holding exactly
// the input's lines, each cut to its field.
#include <cstdint>
#include <string>
#include <vector>

#include "companions/text_import.h"
#include "tests/fuzz/import_invariants.h"
#include "tests/fuzz/require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  ImportResult result = ImportText(input);
  if (RequireMessagesAgree(result)) return 0;
  // UTF-16, by its byte order mark, is import_forms_fuzz's.
  if (HasUtf16Mark(input)) return 0;
  std::vector<std::string> lines = Lines(TextOf(input));
  Require(lines.size() <= kTableSlots * 8, "at most 512 entries are made");
  RequireConvertsTo(result.list, lines);
  return 0;
}
