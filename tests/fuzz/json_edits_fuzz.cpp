// Feeds arbitrary bytes to the reader of the edits. It either refuses them
// with an error at a place, or the bytes are a JSON array (in UTF-8, or
// UTF-16 with its mark) of objects, each with "op" and just the keys its
// kind takes, which nlohmann's own parse reads to the same edits.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "companions/json_edits.h"
#include "companions/text_decoding.h"
#include "list/list_entry.h"
#include "tests/fuzz/require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  ListBuilder builder;
  std::optional<std::vector<ListEdit>> edits = ReadEdits(input, builder);
  ImportResult said = builder.Finish();
  if (!edits) {
    Require(said.failed && !said.messages.empty(), "a refusal says why");
    for (const ImportMessage& message : said.messages) {
      Require(message.at.line >= 1 && message.at.column >= 1, "at a place");
    }
    return 0;
  }
  Require(!said.failed, "edits read are no error");
  nlohmann::json parsed = nlohmann::json::parse(DecodeJsonText(input).text, nullptr, false);
  Require(parsed.is_array() && parsed.size() == edits->size(), "an array of the edits");
  const char* names[] = {"set", "cut", "cut-all", "insert", "delete", "move"};
  for (std::size_t i = 0; i < edits->size(); ++i) {
    const ListEdit& edit = (*edits)[i];
    const nlohmann::json& object = parsed[i];
    Require(object.is_object() && object.at("op") == names[static_cast<int>(edit.kind)],
            "each an object with its op");
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.insert(key);
    std::set<std::string> wanted = {"op"};
    using enum ListEdit::Kind;
    if (edit.kind != kCutAll) wanted.insert("entry");
    if (edit.kind == kSetText || edit.kind == kCut) wanted.insert("field");
    if (edit.kind == kSetText) wanted.insert("text");
    if (edit.kind == kMove) wanted.insert("to");
    Require(keys == wanted, "just the keys its kind takes");
    if (keys.contains("entry")) Require(object["entry"] == edit.entry, "its entry");
    if (keys.contains("to")) Require(object["to"] == edit.to, "its place to go");
    if (keys.contains("field")) Require(object["field"] == FieldLabel(edit.field), "its field");
    if (keys.contains("text")) Require(object["text"] == edit.text, "its text");
  }
  return 0;
}
