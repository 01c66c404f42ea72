// JSON as the companions write it: the escapes of a string, code page 437
// decoded, the one-line layout of objects and arrays, and arrays an item
// a line; read back by the library to show that it is JSON too.
#include "companions/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Line(const Json& value) {
  std::string out;
  AppendJsonLine(value, out);
  return out;
}

TEST(JsonWriter, EscapesAString) {
  struct Case {
    const char* what;
    std::string text;
    TextCoding coding;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "plain", TextCoding::kCp437, "\"plain\""},
      {"a quote and a backslash, not a slash", "\"\\/", TextCoding::kCp437, "\"\\\"\\\\/\""},
      {"the short escapes", "\b\f\n\r\t", TextCoding::kCp437, "\"\\b\\f\\n\\r\\t\""},
      {"other controls and DEL", std::string("\x00\x01\x1a\x1f\x7f", 5), TextCoding::kCp437,
       "\"\\u0000\\u0001\\u001a\\u001f\\u007f\""},
      {"code page 437 decoded", "Z\x81rich \xc9\xcd\xbb", TextCoding::kCp437,
       "\"Z\xc3\xbcrich \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\""},
      {"UTF-8 as it is", "Z\xc3\xbcrich \xf0\x9f\x98\x80", TextCoding::kUtf8,
       "\"Z\xc3\xbcrich \xf0\x9f\x98\x80\""},
      {"DEL in UTF-8", "a\x7f", TextCoding::kUtf8, "\"a\\u007f\""},
      {"C1 controls", "\xc2\x85\xc2\x9b", TextCoding::kUtf8, "\"\\u0085\\u009b\""},
      {"bidirectional controls and the separators",
       "\xe2\x80\xae" "a\xe2\x81\xa6\xd8\x9c\xe2\x80\xa8\xe2\x80\xa9", TextCoding::kUtf8,
       "\"\\u202ea\\u2066\\u061c\\u2028\\u2029\""},
      {"a byte that is not UTF-8", "a\xff" "b", TextCoding::kUtf8, "\"a\xef\xbf\xbd" "b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string json = Line(JsonText(c.text, c.coding));
    EXPECT_EQ(json, c.json);
    Json back = Json::parse(json);
    if (c.coding == TextCoding::kUtf8 && c.text.find('\xff') == std::string::npos) {
      EXPECT_EQ(back.get<std::string>(), c.text);
    }
  }
}

TEST(JsonWriter, LaysAValueOutOnOneLine) {
  Json value{{"kind", "cut"},
             {"line", 3},
             {"field", nullptr},
             {"options", Json::array({"--from json", "--from text"})},
             {"none", Json::array()},
             {"inner", Json{{"a", true}, {"b", Json::object()}}}};
  std::string json = Line(value);
  EXPECT_EQ(json,
            "{\"kind\": \"cut\", \"line\": 3, \"field\": null, "
            "\"options\": [\"--from json\", \"--from text\"], \"none\": [], "
            "\"inner\": {\"a\": true, \"b\": {}}}");
  EXPECT_EQ(Json::parse(json), value);
}

TEST(JsonWriter, WritesAnArrayAnItemALine) {
  std::string none;
  JsonArrayLines empty;
  empty.Begin(none);
  empty.End(none);
  EXPECT_EQ(none, "[]\n");

  // Begun behind other output, as a piece of a longer one: the items are
  // parted by what was added, not by what the output held before.
  std::string out = "before";
  JsonArrayLines items;
  items.Begin(out);
  items.Add(Json{{"n", 1}}, out);
  items.Add(Json{{"n", 2}}, out);
  items.End(out);
  EXPECT_EQ(out, "before[\n  {\"n\": 1},\n  {\"n\": 2}\n]\n");
  EXPECT_EQ(Json::parse(out.substr(6)), Json::parse("[{\"n\": 1}, {\"n\": 2}]"));
}

}  // namespace
