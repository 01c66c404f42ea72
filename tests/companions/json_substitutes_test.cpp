// The user's own substitutes: what the file may say, where each refusal
// points, and the import writing them, each named in its warning.
#include "companions/json_substitutes.h"

#include <gtest/gtest.h>

#include <string>

#include "companions/text_import.h"

namespace {

// Four ways a pair can be good: a text longer than its character, a single letter, nothing at all,
// and a text that changes as it is read.
TEST(OwnSubstitutes, ReadsCharactersAndTheirTexts) {
  ListBuilder builder;
  std::optional<OwnSubstitutes> read = ReadSubstitutes(
      "{\"\xe2\x82\xac\": \"Euro\", \"\xc5\x81\": \"L\", \"\xe2\x84\xa2\": \"\", "
      "\"\xe2\x80\xb0\": \"e\xcc\x81\"}",
      "subs.json", builder);
  // The table is reached through the optional below, so the test stops here if the reading was
  // refused.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->source, "subs.json");
  // The table is keyed by code point, not by UTF-8 bytes: E2 82 AC is found under 20AC.
  EXPECT_EQ(read->table.at(0x20AC), "Euro");
  EXPECT_EQ(read->table.at(0x0141), "L");
  EXPECT_EQ(read->table.at(0x2122), "") << "a character may be left out";
  // The input has an e followed by the combining acute U+0301, which code page 437 lacks;
  // composed, the two are U+00E9, which it has.
  EXPECT_EQ(read->table.at(0x2030), "\xc3\xa9") << "a substitute is composed";
}

TEST(OwnSubstitutes, RefusesWhatCannotStand) {
  struct Case {
    const char* what;
    std::string json;
    // A wrong key, or a value of the wrong type, is placed at the key, and a string holding
    // something unfit at the value: column 2 against 7 in the short rows. Columns count bytes
    // here, so the two bytes of \xc3\xa9 put the second key of its row at 13, not 12.
    std::uint64_t column;
    const char* words;
  };
  // The arrow U+2192 is refused because code page 437 holds it as byte 1A, the Ctrl-Z that ends a
  // list.
  const Case cases[] = {
      {"a key of two characters", R"({"ab": "x"})", 2, "the key ab is several characters"},
      {"a key that composes to two", "{\"o\xcc\x88\xcc\xb2\": \"o\"}", 2,
       "is several characters"},
      {"a key given twice, once composed", "{\"\xc3\xa9\": \"e\", \"e\xcc\x81\": \"e\"}", 13,
       "\xc3\xa9 (U+00E9) is given twice"},
      {"a value that is no string", "{\"\xe2\x82\xac\": 5}", 2,
       "the substitute for \xe2\x82\xac (U+20AC) must be a string, not a number"},
      {"a value with a character code page 437 lacks", "{\"x\": \"\xe2\x82\xac\"}", 7,
       "the substitute for x (U+0078) holds \xe2\x82\xac (U+20AC), which code page 437 has no "
       "form for"},
      {"a value with a line end", R"({"x": "a\nb"})", 7, "(U+000A), an LF"},
      {"a value with a Ctrl-Z", "{\"x\": \"\xe2\x86\x92\"}", 7, "a Ctrl-Z, which would end"},
      {"not an object", R"(["EUR"])", 1, "the substitutes are an array, not an object"},
      {"not JSON", "{\"x\": ", 7, "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListBuilder builder;
    EXPECT_FALSE(ReadSubstitutes(c.json, "subs.json", builder).has_value());
    ImportResult said = builder.Finish();
    ASSERT_FALSE(said.messages.empty());
    // The refusal is taken as the last message, since a warning about an earlier key, such as one
    // code page 437 already has, may stand before it.
    const ImportMessage& error = said.messages.back();
    EXPECT_TRUE(error.error);
    EXPECT_EQ(error.at.column, c.column) << error.text;
    EXPECT_NE(error.text.find(c.words), std::string::npos) << error.text;
  }
}

// A needless substitute draws a warning and the table is still returned, so the file remains
// usable.
TEST(OwnSubstitutes, SaysOneThatIsNeverUsed) {
  ListBuilder builder;
  ASSERT_TRUE(ReadSubstitutes("{\"\xc3\xa9\": \"e\"}", "subs.json", builder).has_value());
  ImportResult said = builder.Finish();
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_FALSE(said.messages[0].error);
  EXPECT_EQ(said.messages[0].text, "\xc3\xa9 (U+00E9) has a form in code page 437 and is "
                                   "written as it is: its substitute here is never used");
}

TEST(OwnSubstitutes, ComeBeforeTheBuildsOwnAndAreNamed) {
  OwnSubstitutes own{"subs.json", {{0x20AC, "Euro"}, {0x2122, ""}}};
  // The import gets a pointer to the table, so `own` has to outlive the call below.
  TextImport how{.substitute = true, .own = &own};
  ImportResult got = ImportText("5\xe2\x82\xac \xc2\xa9\xe2\x84\xa2\n", how);
  EXPECT_FALSE(got.failed);
  // The LF of the input has become CR LF in the list, so the first line is what stands before the
  // first CR.
  EXPECT_EQ(got.list.substr(0, got.list.find('\r')), "5Euro (C)");
  // At least three, as the import may have more to say behind the substitutes; the checks below
  // index the first three.
  ASSERT_GE(got.messages.size(), 3u);
  EXPECT_EQ(got.messages[0].text, "entry 1, name: \xe2\x82\xac (U+20AC) becomes Euro, as "
                                  "subs.json says");
  // The user's table has no entry for this character, so the build's own substitute serves and no
  // file is named.
  EXPECT_EQ(got.messages[1].text, "entry 1, name: \xc2\xa9 (U+00A9) becomes (C), which code "
                                  "page 437 has");
  EXPECT_EQ(got.messages[2].text, "entry 1, name: \xe2\x84\xa2 (U+2122) is left out, as "
                                  "subs.json says");
}

}  // namespace
