// Feeds arbitrary bytes to the JSON import. It either refuses them and
// makes no list, or the bytes were an array of entries as bbslist-dump
// writes them, and the list made converts to entries holding exactly their
// texts, each cut to its field.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "companions/list_import.h"
#include "tests/fuzz/import_invariants.h"
#include "tests/fuzz/require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  ImportResult result = ImportJson(input);
  if (RequireMessagesAgree(result)) return 0;
  nlohmann::json parsed = nlohmann::json::parse(input, nullptr, false);
  Require(parsed.is_array() && parsed.size() <= kTableSlots, "accepted: an array of entries");
  const char* labels[8] = {"name", "line2", "line3", "line4", "line5", "line6", "line7", "line8"};
  std::vector<std::string> texts;
  for (const nlohmann::json& entry : parsed) {
    Require(entry.is_object(), "accepted: each entry an object");
    for (const char* label : labels) {
      auto text = entry.find(label);
      texts.push_back(text == entry.end() ? "" : text->get<std::string>());
    }
  }
  RequireConvertsTo(result.list, texts);
  return 0;
}
