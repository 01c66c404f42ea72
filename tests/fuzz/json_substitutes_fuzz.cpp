// Feeds arbitrary bytes to the reader of the user's own substitutes. It
// either refuses them with an error at a place, or the bytes are a JSON
// object (in UTF-8, or UTF-16 with its mark) whose keys are each one
// character, none given twice, and whose values are strings of characters
// that a line of code page 437 holds, which nlohmann's own parse reads to
// the same table.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "companions/json_substitutes.h"
#include "companions/text_decoding.h"
#include "tests/fuzz/import_invariants.h"
#include "tests/fuzz/require.h"

namespace {

// The one character of `text`, when it is one and composing leaves it so.
std::optional<char32_t> OneCharacter(const std::string& text) {
  Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (c.kind != Utf8Char::kValid || c.length != text.size() || !ComposesToItself(text)) {
    return std::nullopt;
  }
  return c.code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  ListBuilder builder;
  std::optional<OwnSubstitutes> read = ReadSubstitutes(input, "subs.json", builder);
  ImportResult said = builder.Finish();
  for (const ImportMessage& message : said.messages) {
    Require(message.at.line >= 1 && message.at.column >= 1, "at a place");
  }
  if (!read) {
    Require(said.failed, "a refusal says why");
    return 0;
  }
  Require(!said.failed, "substitutes read are no error");
  nlohmann::json parsed = nlohmann::json::parse(DecodeJsonText(input).text, nullptr, false);
  Require(parsed.is_object() && parsed.size() == read->table.size(),
          "an object, its keys each given once");
  for (const auto& [key, value] : parsed.items()) {
    Require(value.is_string(), "each value a string");
    const std::string& text = value.get_ref<const std::string&>();
    std::optional<char32_t> code = OneCharacter(key);
    if (!code || !ComposesToItself(text)) continue;  // what composing makes is its own
    auto found = read->table.find(*code);
    Require(found != read->table.end() && found->second == text, "each key's value, as given");
    for (std::size_t i = 0; i < text.size();) {
      Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()) + i,
                              text.size() - i);
      std::optional<std::uint8_t> byte = Cp437FromUnicode(c.code);
      Require(byte && *byte != '\r' && *byte != '\n' && *byte != 0x1A,
              "each character of a substitute one that a line holds");
      i += c.length;
    }
  }
  return 0;
}
