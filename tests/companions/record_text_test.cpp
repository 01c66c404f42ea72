// Records as text again: the faults of a field, the list form, the JSON
// form and CSV, against bytes written out here.
#include "companions/record_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/doubles/expected_record.h"

namespace {

// Builds 512-byte records with ExpectedRecord, alters single bytes where a case needs it, views
// the bytes as a ListEntry and compares what the record functions give with literal bytes. EntryOf
// is the step between: it copies the raw bytes over the struct, so the byte offsets used in the
// tests are offsets in ListEntry itself, and a record must hold at least sizeof(ListEntry) bytes.
ListEntry EntryOf(const std::string& record) {
  ListEntry entry;
  std::memcpy(&entry, record.data(), sizeof entry);
  return entry;
}

TEST(RecordText, TellsTheFaultOfAField) {
  struct Case {
    const char* what;
    std::string name;  // the bytes of Name's field: length, then text
    FieldFault fault;
    std::string text;
  };
  // The length byte decides what counts as text. Above the capacity of 20 (21 or 255) the text is
  // cut to the 20 bytes there are; with length 1, the CR in the second byte is outside the text
  // and raises no fault.
  const Case cases[] = {
      {"sound", "\x05" "Alpha", FieldFault::kNone, "Alpha"},
      {"exactly full", "\x14" + std::string(20, 'n'), FieldFault::kNone, std::string(20, 'n')},
      {"a length above the capacity", "\x15" + std::string(20, 'n'), FieldFault::kTooLong,
       std::string(20, 'n')},
      {"a length of 255", "\xff" + std::string(20, 'n'), FieldFault::kTooLong,
       std::string(20, 'n')},
      {"a CR", "\x03" "a\rb", FieldFault::kHoldsCr, "a\rb"},
      {"a Ctrl-Z", "\x03" "a\x1a" "b", FieldFault::kHoldsEndMark, "a\x1a" "b"},
      {"a CR behind the length is no fault", "\x01" "a\r", FieldFault::kNone, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string record = ExpectedRecord({});
    // Replaces as many bytes as it writes, so the record keeps its size and the later fields stay
    // at their offsets.
    record.replace(0, c.name.size(), c.name);
    ListEntry entry = EntryOf(record);
    TextField name = TextFieldsOf(entry)[0];
    EXPECT_EQ(FaultOf(name), c.fault);
    EXPECT_EQ(TextOf(name), c.text);
  }
}

// An empty text still gives its CR LF, so a record is eight lines whatever it holds. The bytes 01
// and C9 come out as stored, unlike in the JSON form, where 81 becomes the UTF-8 for ü.
TEST(RecordText, WritesTheEightTextsAsLines) {
  std::string out;
  AppendAsList(EntryOf(ExpectedRecord({"Alpha", "", "\x01\xc9", "", "", "", "", "last"})), out);
  EXPECT_EQ(out, "Alpha\r\n\r\n\x01\xc9\r\n\r\n\r\n\r\n\r\nlast\r\n");
}

TEST(RecordText, WritesARecordAsAJsonObject) {
  std::string record = ExpectedRecord({"Z\x81rich", "2", "", "", "", "", "", "8"});
  // The eight fields, a length byte and the capacity each, take 315 + 8 = 323 bytes, so Value
  // starts here: 7 + 1 * 256 = 263.
  record[323] = 7;  // Value, little-endian
  record[324] = 1;
  std::string out;
  AppendJsonLine(EntryAsJson(EntryOf(record)), out);
  // The expected text stops at the brace: the call adds no line end.
  EXPECT_EQ(out,
            "{\"name\": \"Z\xc3\xbcrich\", \"line2\": \"2\", \"line3\": \"\", \"line4\": \"\", "
            "\"line5\": \"\", \"line6\": \"\", \"line7\": \"\", \"line8\": \"8\", "
            "\"value\": 263}");
}

TEST(RecordText, TellsWhatARecordHoldsBeyondItsTexts) {
  std::string record = ExpectedRecord({"Alpha", "", "Ames"});
  EXPECT_FALSE(BeyondTheTextsOf(EntryOf(record)).any());
  // line3's length byte is at 36 and "Ames" at 37 to 40, so 41 is the first byte behind the text.
  record[36 + 1 + 4] = 'x';  // behind line3's text
  record[80 + 80] = 'y';     // the last byte of line6's field
  record[323] = 2;
  // The last byte of the 512-byte record, far behind Value.
  record[511] = 1;
  BeyondTheTexts beyond = BeyondTheTextsOf(EntryOf(record));
  EXPECT_EQ(std::vector<std::string>(beyond.behind.begin(), beyond.behind.end()),
            (std::vector<std::string>{"line3", "line6"}));
  EXPECT_EQ(beyond.value, 2u);
  EXPECT_TRUE(beyond.spare);
}

TEST(RecordText, TellsARecordFileFromAList) {
  std::string records = ExpectedRecord({"Alpha", "(503) 555-0142"}) + ExpectedRecord({});
  EXPECT_TRUE(LooksLikeRecordFile(records));
  // 700 is one record and 188 bytes, not a whole number of records.
  EXPECT_FALSE(LooksLikeRecordFile(records.substr(0, 700)));
  EXPECT_FALSE(LooksLikeRecordFile(""));
  std::string too_long = records;
  // The length byte of line5 in the second record, so a sound first record is not enough.
  too_long[512 + 72] = 8;  // line5 holds 7
  EXPECT_FALSE(LooksLikeRecordFile(too_long));
  // Lists of 512 bytes, of text, blank lines and controls alike.
  std::string list;
  while (list.size() < 512) list += "Alpha BBS\r\n\r\n\t\x01\r\n";
  EXPECT_FALSE(LooksLikeRecordFile(list.substr(0, 512)));
  // Read as a length, CR is 13, which fits the first four fields and first exceeds a capacity at
  // line5, which holds 7. A space is 32, already too long for Name.
  EXPECT_FALSE(LooksLikeRecordFile(std::string(512, '\r')));
  EXPECT_FALSE(LooksLikeRecordFile(std::string(1024, ' ')));
}

// What a spreadsheet would read otherwise, whichever separator it takes,
// or trim, is quoted; the rest is written as it is.
TEST(RecordText, QuotesACsvCellWhereASpreadsheetWouldMisreadIt) {
  struct Case {
    const char* what;
    std::string name;  // the text of Name's field, in code page 437
    std::string cell;  // the first cell of the row, in UTF-8
  };
  // Quoting depends on the text as written out: the tab has become a glyph by then, so no blank is
  // left at the end to protect.
  const Case cases[] = {
      {"plain", "Alpha BBS", "Alpha BBS"},
      {"empty", "", ""},
      {"a comma", "Ames, IA", "\"Ames, IA\""},
      {"a semicolon", "Ames; IA", "\"Ames; IA\""},
      {"a quote, doubled", "The \"Oil\"", "\"The \"\"Oil\"\"\""},
      {"a space at the start", " Alpha", "\" Alpha\""},
      {"a space at the end", "Alpha ", "\"Alpha \""},
      {"a tab at an end, as its glyph", "Alpha\t", "Alpha\xe2\x97\x8b"},
      {"spaces inside alone", "A l p h a", "A l p h a"},
      {"glyphs of code page 437", "Z\x81rich \xc9\xcd",
       "Z\xc3\xbcrich \xe2\x95\x94\xe2\x95\x90"},
  };
  // Both separators run through all cases, since a cell with either one is quoted whichever is in
  // use.
  for (char separator : {',', ';'}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", separated by " + separator);
      std::string out;
      AppendAsCsv(EntryOf(ExpectedRecord({c.name, "2"})), out, separator);
      // Eight cells need seven separators: one in front of "2" and six for the empty cells after
      // it.
      EXPECT_EQ(out, c.cell + separator + "2" + std::string(6, separator) + "\r\n");
    }
  }
}

TEST(RecordText, NamesTheFieldsAndTheirCapacities) {
  std::string out;
  AppendFieldsAsJson(out);
  EXPECT_EQ(out,
            "[\n  {\"name\": \"name\", \"capacity\": 20},\n  {\"name\": \"line2\", \"capacity\": 14},"
            "\n  {\"name\": \"line3\", \"capacity\": 20},\n  {\"name\": \"line4\", \"capacity\": 14},"
            "\n  {\"name\": \"line5\", \"capacity\": 7},\n  {\"name\": \"line6\", \"capacity\": 80},"
            "\n  {\"name\": \"line7\", \"capacity\": 80},\n  {\"name\": \"line8\", \"capacity\": 80}"
            "\n]\n");
}

}  // namespace
