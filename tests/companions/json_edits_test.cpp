// The reader of the edits' JSON: the edits it reads, with the places they
// are given at, and each refusal with its kind, its place and its words.
#include "companions/json_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum ListEdit::Kind;

// What a row expects of one edit read. The members stand in the order the rows fill them, and
// those with defaults may be left off the end of a row, so a new member belongs last or the rows
// must change with it.
struct Edit {
  ListEdit::Kind kind;
  // The place counted from 1, as the JSON gives it. The 0 stands for an edit without a place, such
  // as cut-all.
  std::size_t entry = 0;
  // Counted from 0, unlike the entry: name is 0, "line3" is 2 and "line8" is 7. An insert, a
  // delete or a move leaves 0 here as well, so a 0 means the name only where the kind takes a
  // field.
  std::size_t field = 0;
  std::string text;
  // Where a move goes, counted from 1; the rows of other kinds expect 0.
  std::size_t to = 0;
  bool keep_tail = false;
  // The place of the brace that opens the edit's object: the first edit behind a leading "["
  // stands at column 2.
  InputPosition at{1, 1};
  // The place of the opening quote of the text's value, not of its key. In the first row with a
  // text the key "text" starts at column 46 and the value at 54.
  InputPosition text_at{1, 1};
};

// `text` as a file in UTF-16 with its byte order mark holds it.
std::string Utf16WithMark(std::u16string_view text) {
  // FF FE is the mark of the little-endian order, so the units below must put their low byte
  // first.
  std::string out = "\xFF\xFE";
  for (char16_t unit : text) {
    // U+00FC goes out as FC 00. A character beyond U+FFFF comes as two units and so takes four
    // bytes.
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

// One JSON input that must be read whole, with the edits expected in the order they are given.
struct ReadCase {
  const char* what;
  // A std::string and not a C string, since the UTF-16 row holds NUL bytes that would end one.
  std::string json;
  std::vector<Edit> edits;
};

TEST(ReadEdits, ReadsEachKindOfEditWithItsPlaces) {
  const ReadCase cases[] = {
      {"no edits", "[]", {}},
      {"no edits, in blanks of every kind", " \t\r\n[ \n ]\r\n", {}},
      {"a text set", R"([{"op": "set", "entry": 2, "field": "line3", "text": "Z\u00fcrich"}])",
       {{kSetText, 2, 2, "Z\xc3\xbcrich", 0, false, {1, 2}, {1, 54}}}},
      {"a text set keeping the tail, its keys in another order",
       R"([{"keep-tail": true, "text": "", "field": "name", "op": "set", "entry": 1}])",
       {{kSetText, 1, 0, "", 0, true, {1, 2}, {1, 30}}}},
      {"keep-tail false", R"([{"op": "set", "entry": 1, "field": "line8", "text": "x", )"
                          R"("keep-tail": false}])",
       {{kSetText, 1, 7, "x", 0, false, {1, 2}, {1, 54}}}},
      {"a cut, a cut of all, an insert, a delete and a move, one a line",
       "[\n"
       "  {\"op\": \"cut\", \"entry\": 3, \"field\": \"line6\"},\n"
       "  {\"op\": \"cut-all\"},\r\n"
       "  {\"op\": \"insert\", \"entry\": 513},\r"
       "  {\"op\": \"delete\", \"entry\": 1},\n"
       "  {\"op\": \"move\", \"entry\": 600, \"to\": 1}\n"
       "]\n",
       {{kCut, 3, 5, "", 0, false, {2, 3}},
        {kCutAll, 0, 0, "", 0, false, {3, 3}},
        {kInsert, 513, 0, "", 0, false, {4, 3}},
        {kDelete, 1, 0, "", 0, false, {5, 3}},
        {kMove, 600, 0, "", 1, false, {6, 3}}}},
      {"places written as a script may write a whole number",
       R"([{"op": "move", "entry": 2.0, "to": 1e0}, {"op": "delete", "entry": 30E-1}])",
       {{kMove, 2, 0, "", 1, false, {1, 2}}, {kDelete, 3, 0, "", 0, false, {1, 43}}}},
      {"the largest place a JSON number holds exactly",
       R"([{"op": "delete", "entry": 9007199254740992.0}])",
       {{kDelete, 9007199254740992u, 0, "", 0, false, {1, 2}}}},
      {"escapes in a text, and a place behind them",
       R"([{"op": "set", "entry": 1, "field": "name", "text": "a\"b\\"}, {"op": "cut-all"}])",
       {{kSetText, 1, 0, "a\"b\\", 0, false, {1, 2}, {1, 53}},
        {kCutAll, 0, 0, "", 0, false, {1, 64}}}},
      {"a UTF-8 byte order mark, which columns do not count",
       "\xEF\xBB\xBF[{\"op\": \"cut-all\"}]", {{kCutAll, 0, 0, "", 0, false, {1, 2}}}},
      {"UTF-16 with its mark, where columns count characters, a pair of surrogates one",
       Utf16WithMark(u"[{\"op\": \"set\", \"entry\": 1, \"field\": \"name\", \"text\": "
                     u"\"\u00fc\U0001F600\"},{\"op\": \"cut-all\"}]"),
       {{kSetText, 1, 0, "\xc3\xbc\xf0\x9f\x98\x80", 0, false, {1, 2}, {1, 53}},
        {kCutAll, 0, 0, "", 0, false, {1, 59}}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A builder for each row, so that what one input makes it say can't be counted against the
    // next.
    ListBuilder builder;
    std::optional<std::vector<ListEdit>> edits = ReadEdits(c.json, builder);
    // Finished before the first check, so that a row refused by mistake can show the reader's own
    // words.
    ImportResult said = builder.Finish();
    // The edits are dereferenced below, so the test must stop here without them. The message is
    // looked up only if there is one.
    ASSERT_TRUE(edits.has_value()) << (said.messages.empty() ? "" : said.messages[0].text);
    EXPECT_FALSE(said.failed);
    EXPECT_TRUE(said.messages.empty());
    // Stops on a difference in number, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(edits->size(), c.edits.size());
    for (std::size_t i = 0; i < c.edits.size(); ++i) {
      // Counted from 1, as the reader's own messages count edits.
      SCOPED_TRACE("edit " + std::to_string(i + 1));
      const ListEdit& got = (*edits)[i];
      const Edit& wanted = c.edits[i];
      EXPECT_EQ(got.kind, wanted.kind);
      EXPECT_EQ(got.entry, wanted.entry);
      EXPECT_EQ(got.field, wanted.field);
      EXPECT_EQ(got.text, wanted.text);
      EXPECT_EQ(got.to, wanted.to);
      EXPECT_EQ(got.keep_tail, wanted.keep_tail);
      // Line and column are compared as a pair, so a failure prints both numbers together.
      EXPECT_EQ((std::pair{got.at.line, got.at.column}),
                (std::pair{wanted.at.line, wanted.at.column}));
      if (got.kind == kSetText) {
        EXPECT_EQ((std::pair{got.text_at.line, got.text_at.column}),
                  (std::pair{wanted.text_at.line, wanted.text_at.column}));
      }
    }
  }
}

// One input that must be refused, with the single message expected of it.
struct RefusedCase {
  const char* what;
  std::string json;
  ImportKind kind;
  // Which place this is depends on the refusal. A bad value points at its key, as column 19 for
  // "entry" behind a delete; an unknown key or the second of two equal keys points at itself; a
  // wrong op, a key missing or not taken, and a wrong field name point at the edit's brace. Broken
  // JSON points at the last character of the token that breaks it, or one past the end if the
  // input stops short.
  InputPosition at;
  std::string words;  // the start of the message's words
};

TEST(ReadEdits, RefusesWhatIsNoEditAtItsPlace) {
  using enum ImportKind;
  // Numbers are quoted as the input writes them, so -1e0 isn't shown as -1. The place
  // 18446744073709551617 is 2 to the 64th plus 1, which would wrap to a plausible 1 in 64 bits.
  // Above 2 to the 53rd a double moves in steps of 2, so 9007199254740994.0 is the next one that
  // can be told from the largest accepted place. The UTF-16 row gives its length of 7, since its
  // NULs would end the literal early.
  const RefusedCase cases[] = {
      // What is no array of objects.
      {"nothing", "", kNotJson, {1, 1}, "not valid JSON: "},
      {"blanks alone", " \n ", kNotJson, {2, 2}, "not valid JSON: "},
      {"an object", R"({"op": "cut-all"})", kBadEdit, {1, 1},
       "the edits are an object, not an array of edits"},
      {"a number", "5", kBadEdit, {1, 1}, "the edits are a number, not an array of edits"},
      {"a string", R"("cut-all")", kBadEdit, {1, 1},
       "the edits are a string, not an array of edits"},
      {"an edit that is a number", "[\n  7]", kBadEdit, {2, 3},
       "edit 1 is a number, not an object"},
      {"an edit that is an array", R"([{"op": "cut-all"}, []])", kBadEdit, {1, 21},
       "edit 2 is an array, not an object"},
      {"an edit that is null", "[null]", kBadEdit, {1, 2}, "edit 1 is null, not an object"},
      {"an edit that is a string", R"([{"op": "cut-all"}, "cut-all"])", kBadEdit, {1, 21},
       "edit 2 is a string, not an object"},
      {"an edit that is true", "[ true ]", kBadEdit, {1, 3},
       "edit 1 is true or false, not an object"},
      {"JSON broken inside", "[\n  {\"op\": \"cut-all\"},\n  {\"op\" \"x\"}]", kNotJson,
       {3, 11}, "not valid JSON: syntax error"},
      {"JSON behind the array", R"([] [])", kNotJson, {1, 4}, "not valid JSON: syntax error"},
      {"an array not closed", R"([{"op": "cut-all"})", kNotJson, {1, 19}, "not valid JSON: "},
      // Keys.
      {"an unknown key", "[\n {\"op\": \"delete\", \"entry\": 1, \"colour\": \"red\"}]",
       kUnknownKey, {2, 31},
       "edit 1: unknown key \"colour\"; an edit has \"op\" and what its kind takes: "
       "\"entry\", \"field\", \"text\", \"keep-tail\" or \"to\""},
      {"an unknown key with controls, shown escaped", "[{\"\\u001b[2J\": 1}]", kUnknownKey,
       {1, 3}, "edit 1: unknown key \"\\x1b[2J\""},
      {"a key given twice", R"([{"op": "delete", "op": "insert", "entry": 1}])", kDuplicateKey,
       {1, 19}, "edit 1: \"op\" is given twice"},
      {"a key given twice in the second edit",
       R"([{"op": "cut-all"}, {"op": "move", "to": 1, "entry": 2, "to": 3}])", kDuplicateKey,
       {1, 57}, "edit 2: \"to\" is given twice"},
      // Edits.
      {"no op", R"([{"entry": 1}])", kBadEdit, {1, 2}, "edit 1: an edit needs \"op\""},
      {"an op of no edit", R"([{"op": "drop", "entry": 1}])", kBadEdit, {1, 2},
       "edit 1: no edit is called \"drop\"; the edits are set, cut, cut-all, insert, delete "
       "and move"},
      {"an op in capitals", R"([{"op": "DELETE", "entry": 1}])", kBadEdit, {1, 2},
       "edit 1: no edit is called \"DELETE\""},
      {"a key the edit does not take", R"([{"op": "delete", "entry": 1, "to": 2}])", kBadEdit,
       {1, 2}, "edit 1: \"delete\" takes no \"to\"; it takes \"entry\""},
      {"keep-tail beside a cut", R"([{"op": "cut", "entry": 1, "field": "name", )"
                                 R"("keep-tail": true}])",
       kBadEdit, {1, 2},
       "edit 1: \"cut\" takes no \"keep-tail\"; it takes \"entry\" and \"field\""},
      {"a key the edit needs missing", R"([{"op": "move", "entry": 1}])", kBadEdit, {1, 2},
       "edit 1: \"move\" needs \"to\"; it takes \"entry\" and \"to\""},
      {"a set without its text", R"([{"op": "set", "entry": 1, "field": "name"}])", kBadEdit,
       {1, 2}, "edit 1: \"set\" needs \"text\"; it takes \"entry\", \"field\", \"text\" and "
               "\"keep-tail\""},
      {"a field of no name", R"([{"op": "cut", "entry": 1, "field": "line9"}])", kBadEdit,
       {1, 2}, "edit 1: no field is called \"line9\"; the fields are name and line2 to line8"},
      {"a field named in capitals", R"([{"op": "cut", "entry": 1, "field": "Name"}])", kBadEdit,
       {1, 2}, "edit 1: no field is called \"Name\""},
      // Values.
      {"a place as a string", R"([{"op": "delete", "entry": "1"}])", kBadValue, {1, 19},
       "edit 1: \"entry\" must be a whole number from 1, not a string"},
      {"a place as null", R"([{"op": "delete", "entry": null}])", kBadValue, {1, 19},
       "edit 1: \"entry\" must be a whole number from 1, not null"},
      {"a place as true", R"([{"op": "move", "entry": 1, "to": true}])", kBadValue, {1, 29},
       "edit 1: \"to\" must be a whole number from 1, not true or false"},
      {"a place as an array", R"([{"op": "delete", "entry": [1]}])", kBadValue, {1, 19},
       "edit 1: \"entry\" must be a whole number from 1, not an array"},
      {"a place with a fraction", R"([{"op": "delete", "entry": 1.5}])", kBadValue, {1, 19},
       "edit 1: \"entry\" must be a whole number from 1, not 1.5, a number with a fraction"},
      {"a place below 1", R"([{"op": "delete", "entry": -1}])", kBadValue, {1, 19},
       "edit 1: \"entry\" must be a whole number from 1, not -1, a number below 1"},
      {"a place below 1 written with an exponent", R"([{"op": "move", "entry": 1, "to": -1e0}])",
       kBadValue, {1, 29}, "edit 1: \"to\" must be a whole number from 1, not -1e0, a number "
                           "below 1"},
      {"a place beyond any list", R"([{"op": "delete", "entry": 18446744073709551617}])",
       kBadValue, {1, 19}, "edit 1: \"entry\" must be a whole number from 1, not "
                           "18446744073709551617, a number beyond any list"},
      {"a place beyond what a JSON number holds exactly",
       R"([{"op": "delete", "entry": 9007199254740994.0}])", kBadValue, {1, 19},
       "edit 1: \"entry\" must be a whole number from 1, not 9007199254740994.0, a number "
       "beyond any list"},
      {"an op as a number", R"([{"op": 1}])", kBadValue, {1, 3},
       "edit 1: \"op\" must be a string, not 1, a number"},
      {"a text as a number", R"([{"op": "set", "entry": 1, "field": "name", "text": 5}])",
       kBadValue, {1, 45}, "edit 1: \"text\" must be a string, not 5, a number"},
      {"a text as an object", R"([{"op": "set", "entry": 1, "field": "name", "text": {}}])",
       kBadValue, {1, 45}, "edit 1: \"text\" must be a string, not an object"},
      {"a field as null", R"([{"op": "cut", "entry": 1, "field": null}])", kBadValue, {1, 28},
       "edit 1: \"field\" must be a string, not null"},
      {"keep-tail as a string",
       R"([{"op": "set", "entry": 1, "field": "name", "text": "", "keep-tail": "yes"}])",
       kBadValue, {1, 57}, "edit 1: \"keep-tail\" must be true or false, not a string"},
      {"keep-tail as a number",
       R"([{"op": "set", "entry": 1, "field": "name", "text": "", "keep-tail": 1}])",
       kBadValue, {1, 57}, "edit 1: \"keep-tail\" must be true or false, not 1, a number"},
      // Encodings.
      {"UTF-16 with an odd byte at its end", std::string("\xFF\xFE[\0]\0\n", 7), kNotUtf16,
       {1, 3}, ""},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    ListBuilder builder;
    std::optional<std::vector<ListEdit>> edits = ReadEdits(c.json, builder);
    ImportResult said = builder.Finish();
    EXPECT_FALSE(edits.has_value());
    EXPECT_TRUE(said.failed);
    // Exactly one message: the first refusal ends the reading and nothing is added behind it. The
    // check also guards the index below.
    ASSERT_EQ(said.messages.size(), 1u);
    const ImportMessage& message = said.messages[0];
    EXPECT_TRUE(message.error);
    // The names are compared rather than the values, so a failure prints words. The std::string on
    // one side makes it a comparison of characters.
    EXPECT_EQ(ImportKindName(message.kind), std::string(ImportKindName(c.kind)));
    EXPECT_EQ((std::pair{message.at.line, message.at.column}), (std::pair{c.at.line, c.at.column}));
    // Just the start is compared, so a row may stop where the JSON library's own wording begins,
    // as behind "not valid JSON: ".
    EXPECT_EQ(message.text.substr(0, c.words.size()), c.words);
  }
}

}  // namespace
