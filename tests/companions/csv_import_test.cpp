// The CSV import: what spreadsheets save, read into entries, what it says
// of how it read them, and where each error and warning points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companions/csv_import.h"

namespace {

// The list of entries whose fields are `texts`, eight a row.
std::string Lines(const std::vector<std::vector<std::string>>& entries) {
  std::string list;
  for (const auto& texts : entries) {
    // A row shorter than eight is filled up with empty lines, so {"a", "b"} gives "a", "b" and six
    // empty lines. An entry is known only by its place in groups of eight, so one line too few
    // would shift all that follow.
    for (std::size_t i = 0; i < 8; ++i) list += (i < texts.size() ? texts[i] : "") + "\r\n";
  }
  return list;
}

std::string Utf16Le(const std::string& ascii) {
  // The bytes FF FE are the byte order mark of the little-endian form.
  std::string out = "\xFF\xFE";
  // Each byte becomes one UTF-16 unit with a zero high byte, so \xfc gives U+00FC, the letter ü:
  // characters up to U+00FF work, not just ASCII. The braces make a string of two characters;
  // parentheses would mean a count and a fill character.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

struct Said {
  // False marks a remark on how the input was read, which leaves the list whole; true marks an
  // error.
  bool error;
  // Both count from 1, in the input as it was given. A column counts characters, not bytes, and
  // the quotes of a cell count too: in """€" the euro sign is at column 4.
  std::uint64_t line, column;
  // A part of the message, not all of it, so a case pins only the words that matter to it.
  const char* words;
};

struct CsvCase {
  const char* what;
  std::string input;
  // Text in the list is in code page 437, whatever the input's encoding: é arrives as \xc3\xa9 and
  // leaves as \x82. It is empty in each case with an error, because one error withholds the whole
  // list, the good rows included.
  std::string list;
  // In the order they are given, which need not be that of their places: an unknown column's error
  // at column 6 comes before the remark on the header row at column 1, while a cell beyond the
  // eighth comes after the remark on the separator.
  std::vector<Said> messages;
  // Left out, it means that the import finds the separator, the header and the encoding by itself.
  // A separator given here also silences the remark about how it was found.
  TextImport how = {};
};

// These are beginnings or parts of longer messages, compared by search, so the text behind them
// can change without touching the cases.
constexpr const char* kCommas = "read as CSV: commas separate the cells, as the first rows";
constexpr const char* kNamed = "row 1 names the columns, and is no entry (--no-header";
constexpr const char* kOneCell = "read as CSV: each row is one cell";

TEST(ImportCsv, ReadsWhatSpreadsheetsSave) {
  const std::string header = "name,line2,line3,line4,line5,line6,line7,line8\r\n";
  // The separator is judged over the rows, not by the first one alone: in "a,b;c" and "d;e" the
  // comma is in one row and the semicolon once in both, so semicolons win and "a,b" stays one
  // cell. Rows without text are counted but make no entry: in the case with two between a and b
  // and two at the end, the message names row 2 and "3 more".
  const CsvCase cases[] = {
      {"Excel's comma form, with a header row and quotes",
       header + "The Lighthouse BBS,(503) 555-0142,\"Portland, OR\",,14400\r\n",
       Lines({{"The Lighthouse BBS", "(503) 555-0142", "Portland, OR", "", "14400"}}),
       {{false, 1, 1, kNamed}}},
      {"Excel's semicolon form, of a locale with a decimal comma",
       "name;line3\r\nCaf\xc3\xa9;\"Z\xc3\xbcrich; CH\"\r\n", Lines({{"Caf\x82", "", "Z\x81rich; CH"}}),
       {{false, 1, 1, "read as CSV: semicolons separate the cells"}}},
      {"columns in another order, named", "line3,name\nAmes,Cornfield\n",
       Lines({{"Cornfield", "", "Ames"}}), {{false, 1, 1, kNamed}}},
      {"no header row: the columns in order", "a,b,c\nd,,f,,,,,h\n",
       Lines({{"a", "b", "c"}, {"d", "", "f", "", "", "", "", "h"}}), {{false, 1, 1, kCommas}}},
      {"quotes doubled, and a UTF-8 byte order mark", "\xEF\xBB\xBF\"say \"\"hi\"\"\",x\r\n",
       Lines({{"say \"hi\"", "x"}}), {{false, 1, 1, kCommas}}},
      {"rows with no text, at the end too, are skipped, said once with their count",
       "a\n,,,\n, \t\nb\n\n\n", Lines({{"a"}, {"b"}}),
       {{false, 1, 1, kCommas},
        {false, 2, 1, "row 2 has no text, and neither have 3 more rows: such rows make no entry"}}},
      {"the semicolons that every row holds alike, beside commas in a cell", "a,b;c\nd;e\n",
       Lines({{"a,b", "c"}, {"d", "e"}}), {{false, 1, 1, "semicolons separate the cells"}}},
      {"tabs, as Excel's \"Unicode Text\" has them", "name\tline2\r\nA\tB, C; D\r\n",
       Lines({{"A", "B, C; D"}}), {{false, 1, 1, "tabs separate the cells"}}},
      {"Excel's \"Unicode Text\": UTF-16 with tabs, a column in characters",
       Utf16Le("Z\xfc" "rich\t(044) 555\r\nx\ty\r\n"), Lines({{"Z\x81rich", "(044) 555"}, {"x", "y"}}),
       {{false, 1, 1, "tabs separate the cells"}}},
      {"Excel's sep= line makes the separator and is no row",
       "sep=;\r\nname;line2\r\nAlpha;1, 2\r\n", Lines({{"Alpha", "1, 2"}}),
       {{false, 1, 1, "read as CSV: the first line, sep=;, makes semicolons the separator, and "
                      "is no row; row 1 names the columns"}}},
      {"a header row that mixes semicolons and commas",
       "name;line2,line3\r\na;b;c\r\nd;e;f\r\n", Lines({{"a", "b", "c"}, {"d", "e", "f"}}),
       {{false, 1, 1, "row 1 names the columns, with both commas and semicolons between the "
                      "names"}}},
      {"the separator given: nothing to say", "a;b,c\n", Lines({{"a;b", "c"}}), {},
       {.separator = ','}},
      {"the separator given, and a sep= line of another: the line is no row",
       "sep=;\r\na;b,c\r\n", Lines({{"a;b", "c"}}),
       {{false, 1, 1, "read as CSV: the first line, sep=;, is no row"}}, {.separator = ','}},
      {"a first row in the user's own words is entry 1, said with the ways to choose",
       "Board,Phone,City\r\nThe Lighthouse BBS,(503) 555-0142,\"Portland, OR\"\r\n",
       Lines({{"Board", "Phone", "City"}, {"The Lighthouse BBS", "(503) 555-0142", "Portland, OR"}}),
       {{false, 1, 1, kCommas},
        {false, 1, 1, "row 1, \"Board\", \"Phone\", \"City\", is read as entry 1, but its cells "
                      "could name the columns: with --header it is read as their names"}}},
      {"--header: the own words name the fields in order",
       "Mailbox;Telefon;Ort\r\nAlpha;(503) 555-0142;Portland\r\n",
       Lines({{"Alpha", "(503) 555-0142", "Portland"}}),
       {{false, 1, 1, "semicolons separate"}}, {.header = CsvHeader::kNames}},
      {"--no-header: a row of field names is an entry", "name,line2\nx,y\n",
       Lines({{"name", "line2"}, {"x", "y"}}), {{false, 1, 1, kCommas}},
       {.header = CsvHeader::kNone}},
      {"rows of text alone do not make the first one names", "Cornfield Exchange,Ames\nByte Harbor,Jacksonville\n",
       Lines({{"Cornfield Exchange", "Ames"}, {"Byte Harbor", "Jacksonville"}}),
       {{false, 1, 1, kCommas}}},
      {"CRs doubled before an LF are one row end, said once", "a,b\r\r\nc,d\r\r\n",
       Lines({{"a", "b"}, {"c", "d"}}),
       {{false, 1, 1, kCommas}, {false, 1, 4, "CRs doubled in front of an LF"}}},
      {"a CR alone ends a row, said once", "a,b\rc,d\r", Lines({{"a", "b"}, {"c", "d"}}),
       {{false, 1, 1, kCommas}, {false, 1, 4, "a CR without an LF behind it, outside quotes"}}},
      {"Windows-1252, as Excel's plain CSV is saved", "caf\xe9,\x93q\x94\r\n", "",
       {{false, 1, 1, kCommas}, {true, 1, 6, "(U+201C) has no form"},
        {true, 1, 8, "(U+201D) has no form"}},
       {.encoding = TextEncoding::kWindows1252}},
      {"an unknown column names it", "name,phone\nx,1\n", "",
       {{true, 1, 6, "row 1, column 2: \"phone\" names no field"}, {false, 1, 1, kNamed}}},
      {"each unknown column by its own number", "name,line2,line3,line4,phone,fax\n", "",
       {{true, 1, 24, "row 1, column 5: \"phone\""}, {true, 1, 30, "row 1, column 6: \"fax\""},
        {false, 1, 1, kNamed}}},
      {"a first column ID beside the fields' names", "ID,name,line2\r\n1,Alpha,2\r\n", "",
       {{true, 1, 1, "row 1, column 1: \"ID\" names no field"}, {false, 1, 1, kNamed}}},
      {"a column named twice", "name,Name\nx,y\n", "",
       {{true, 1, 6, "\"Name\" is named twice"}, {false, 1, 1, kNamed}}},
      {"a cell beyond the eight fields", "1,2,3,4,5,6,7,8,9\n", "",
       {{false, 1, 1, kCommas}, {true, 1, 17, "row 1, column 9: a cell beyond the 8 fields"}}},
      {"a line break in a quoted cell", "\"two\nlines\",x\n", "",
       {{false, 1, 1, kCommas}, {true, 1, 5, "entry 1, name: a line break inside the cell"}}},
      {"a quoted cell that does not close", "a,\"b\n", "",
       {{true, 1, 3, "a quoted cell that no quote closes"}}},
      {"text after a quoted cell", "\"a\"b,c\n", "", {{true, 1, 4, "text after a quoted cell"}}},
      {"a character in a quoted cell, at its place past doubled quotes",
       "\"\"\"\xe2\x82\xac\"\n", "", {{false, 1, 1, kOneCell}, {true, 1, 4, "(U+20AC) has no form"}}},
  };
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.what);
    ImportResult got = ImportCsv(c.input, c.how);
    EXPECT_EQ(got.list, c.list);
    // This has to stop the test, since the loop below uses one index for both lists. It also ends
    // the cases that follow; the last message is printed to show what was added or missed.
    ASSERT_EQ(got.messages.size(), c.messages.size())
        << (got.messages.empty() ? "" : got.messages.back().text);
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      const ImportMessage& m = got.messages[i];
      EXPECT_EQ(m.error, c.messages[i].error) << m.text;
      EXPECT_EQ(m.at.line, c.messages[i].line) << m.text;
      EXPECT_EQ(m.at.column, c.messages[i].column) << m.text;
      // An empty list of messages is a check as well: the case with a given separator expects the
      // import to say nothing.
      EXPECT_NE(m.text.find(c.messages[i].words), std::string::npos) << m.text;
    }
  }
}

TEST(ImportCsv, RefusesA513thRow) {
  std::string csv;
  // 512 entries are the most a list takes, so this input is exactly full.
  for (int i = 0; i < 512; ++i) csv += "x\n";
  // An empty row and a row with a lone comma come after the 512th. They have no text and make no
  // entry, so the limit is not passed: it counts entries, not rows.
  EXPECT_FALSE(ImportCsv(csv + "\n,\n").failed);
  ImportResult got = ImportCsv(csv + "one more\n");
  ASSERT_TRUE(got.failed);
  // The first message is the remark on how the file was read, so the error is the second.
  ASSERT_EQ(got.messages.size(), 2u);
  // Each row here is one line, so row, entry and line number agree at 513.
  EXPECT_EQ(got.messages[1].at.line, 513u);
  EXPECT_NE(got.messages[1].text.find("row 513 is entry 513"), std::string::npos);
}

TEST(ImportCsv, TellsAHeaderRowFromAListWithCommas) {
  EXPECT_TRUE(LooksLikeCsvWithHeader("name,line2,line3\r\nx,y,z\r\n"));
  // Neither a byte order mark nor the case of the letters keeps the names from being known.
  EXPECT_TRUE(LooksLikeCsvWithHeader("\xEF\xBB\xBF" "Name;Line2\nx;y\n"));
  // Board and Phone are no field names: here the sep= line is enough to tell a CSV file.
  EXPECT_TRUE(LooksLikeCsvWithHeader("sep=;\r\nBoard;Phone\r\n"));
  EXPECT_TRUE(LooksLikeCsvWithHeader("name\tline2\r\n"));
  // A plain list can have commas inside its lines, as in "Portland, OR", and must not be taken for
  // CSV.
  EXPECT_FALSE(LooksLikeCsvWithHeader("The Lighthouse BBS\r\n(503) 555-0142\r\nPortland, OR\r\n"));
  // One known name alone could just as well be the first line of a list, so a separator is needed
  // too.
  EXPECT_FALSE(LooksLikeCsvWithHeader("name\r\nx\r\n"));
  // Here there are commas and one known name, but the other cells name no fields, so the row does
  // not pass for a header.
  EXPECT_FALSE(LooksLikeCsvWithHeader("name, Portland, OR\r\n"));
}

}  // namespace
