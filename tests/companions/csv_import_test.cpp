// The CSV import: what spreadsheets save, read into entries, and where each
// error and warning points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companions/list_import.h"

namespace {

// The list of entries whose fields are `texts`, eight a row.
std::string Lines(const std::vector<std::vector<std::string>>& entries) {
  std::string list;
  for (const auto& texts : entries) {
    for (std::size_t i = 0; i < 8; ++i) list += (i < texts.size() ? texts[i] : "") + "\r\n";
  }
  return list;
}

struct Said {
  bool error;
  std::uint64_t line, column;
  const char* words;
};

struct CsvCase {
  const char* what;
  std::string input;
  std::string list;
  std::vector<Said> messages;
  TextEncoding encoding = TextEncoding::kUtf8;
};

TEST(ImportCsv, ReadsWhatSpreadsheetsSave) {
  const std::string header = "name,line2,line3,line4,line5,line6,line7,line8\r\n";
  const CsvCase cases[] = {
      {"Excel's comma form, with a header row and quotes",
       header + "The Lighthouse BBS,(503) 555-0142,\"Portland, OR\",,14400\r\n",
       Lines({{"The Lighthouse BBS", "(503) 555-0142", "Portland, OR", "", "14400"}}), {}},
      {"Excel's semicolon form, of a locale with a decimal comma",
       "name;line3\r\nCaf\xc3\xa9;\"Z\xc3\xbcrich; CH\"\r\n",
       Lines({{"Caf\x82", "", "Z\x81rich; CH"}}), {}},
      {"columns in another order, named", "line3,name\nAmes,Cornfield\n",
       Lines({{"Cornfield", "", "Ames"}}), {}},
      {"no header row: the columns in order", "a,b,c\nd,,f,,,,,h\n",
       Lines({{"a", "b", "c"}, {"d", "", "f", "", "", "", "", "h"}}), {}},
      {"quotes doubled, and a UTF-8 byte order mark", "\xEF\xBB\xBF\"say \"\"hi\"\"\",x\r\n",
       Lines({{"say \"hi\"", "x"}}), {}},
      {"a row of empty cells is an entry of empty fields, said once", "a\n,,,\n,\nb\n",
       Lines({{"a"}, {}, {}, {"b"}}), {{false, 2, 1, "row 2 has no text, and makes an entry"}}},
      {"the semicolons that every row holds alike, beside commas in a cell",
       "a,b;c\nd;e\n", Lines({{"a,b", "c"}, {"d", "e"}}), {}},
      {"Windows-1252, as Excel's plain CSV is saved", "caf\xe9,\x93q\x94\r\n",
       "", {{true, 1, 6, "(U+201C) has no form"}}, TextEncoding::kWindows1252},
      {"an unknown column names it", "name,phone\nx,1\n", "",
       {{true, 1, 6, "column 2: \"phone\" names no field"}}},
      {"a column named twice", "name,Name\nx,y\n", "", {{true, 1, 6, "\"Name\" is named twice"}}},
      {"a cell beyond the eight fields", "1,2,3,4,5,6,7,8,9\n", "",
       {{true, 1, 17, "row 1, column 9: a cell beyond the 8 fields of an entry"}}},
      {"a line break in a quoted cell", "\"two\nlines\",x\n", "",
       {{true, 1, 5, "entry 1, name: a line break inside the cell"}}},
      {"a quoted cell that does not close", "a,\"b\n", "",
       {{true, 1, 3, "a quoted cell that no quote closes"}}},
      {"text after a quoted cell", "\"a\"b,c\n", "", {{true, 1, 4, "text after a quoted cell"}}},
      {"a character in a quoted cell, at its place past doubled quotes", "\"\"\"\xe2\x82\xac\"\n",
       "", {{true, 1, 4, "(U+20AC) has no form"}}},
  };
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.what);
    TextImport how;
    how.encoding = c.encoding;
    ImportResult got = ImportCsv(c.input, how);
    EXPECT_EQ(got.list, c.list);
    ASSERT_EQ(got.messages.size(), c.messages.size()) << (got.messages.empty() ? "" : got.messages[0].text);
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      const ImportMessage& m = got.messages[i];
      EXPECT_EQ(m.error, c.messages[i].error) << m.text;
      EXPECT_EQ(m.at.line, c.messages[i].line) << m.text;
      EXPECT_EQ(m.at.column, c.messages[i].column) << m.text;
      EXPECT_NE(m.text.find(c.messages[i].words), std::string::npos) << m.text;
    }
  }
}

TEST(ImportCsv, RefusesA513thRow) {
  std::string csv;
  for (int i = 0; i < 512; ++i) csv += "x\n";
  EXPECT_FALSE(ImportCsv(csv).failed);
  ImportResult got = ImportCsv(csv + "one more\n");
  ASSERT_TRUE(got.failed);
  EXPECT_EQ(got.messages.at(0).at.line, 513u);
}

TEST(ImportCsv, TellsAHeaderRowFromAListWithCommas) {
  EXPECT_TRUE(LooksLikeCsvWithHeader("name,line2,line3\r\nx,y,z\r\n"));
  EXPECT_TRUE(LooksLikeCsvWithHeader("\xEF\xBB\xBF" "Name;Line2\nx;y\n"));
  EXPECT_FALSE(LooksLikeCsvWithHeader("The Lighthouse BBS\r\n(503) 555-0142\r\nPortland, OR\r\n"));
  EXPECT_FALSE(LooksLikeCsvWithHeader("name\r\nx\r\n"));
  EXPECT_FALSE(LooksLikeCsvWithHeader("name, Portland, OR\r\n"));
}

}  // namespace
