// The check's findings: each kind on a small list, at the line and column
// an editor shows, read through several read sizes so that line ends, cut
// points and UTF-8 characters fall across read boundaries.
#include "companions/list_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/doubles/in_process_run.h"

namespace {

// The part of a finding that the table of lists compares; its wording is checked in tests of its
// own.
struct Expected {
  FindingKind kind;
  std::uint64_t line;
  std::uint64_t column;
  // What is counted depends on the kind: bytes dropped for a cut, lines present for a short group,
  // entries in all for too many, lines of UTF-8 text for UTF-8, bytes behind the mark for an end
  // mark. It stays 0 for kinds that count nothing.
  std::uint64_t count = 0;
  // Needed for comparing whole vectors in one check.
  bool operator==(const Expected&) const = default;
};

// GoogleTest finds this operator and prints a differing row with it instead of raw bytes. The kind
// is shown as its number in the enum.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
  return out << "{kind " << static_cast<int>(e.kind) << ", " << e.line << ":" << e.column
             << ", count " << e.count << "}";
}

// Keeps the order of the findings, so the comparisons built on it also fix which finding is told
// first.
std::vector<Expected> Summary(const std::vector<Finding>& findings) {
  std::vector<Expected> out;
  for (const Finding& f : findings) out.push_back({f.kind, f.line, f.column, f.count});
  return out;
}

// A sound entry of eight lines. The default name and its CR LF take 7 bytes, and the rows rely on
// that: substr(7) drops the whole first line to make room for another, and substr(5) drops the
// name but keeps its line end. Changing the default would shift those rows.
std::string Group(const std::string& name = "Alpha") {
  return name + "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";
}

std::string Groups(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += Group();
  return list;
}

// One list, with all its findings in the order they must come.
struct CheckCase {
  const char* what;
  // Lists with NULs are built with an explicit length; without it the literal would end at its
  // first NUL.
  std::string list;
  std::vector<Expected> findings;
};

std::vector<CheckCase> Cases() {
  using enum FindingKind;
  return {
      {"a sound list", Group() + Group("Beta"), {}},
      {"a sound list ended by one Ctrl-Z", Group() + "\x1a", {}},
      {"a last line without a line end", Group().substr(0, Group().size() - 2), {}},
      {"a full table", Groups(512), {}},
      {"a line of exactly its field", std::string(20, 'n') + "\r\n" + Group().substr(7), {}},
      {"a name one byte too long", std::string(21, 'n') + "\r\n" + Group().substr(7),
       {{kCut, 1, 21, 1}}},
      {"a phone number one digit too long, in the second entry",
       Group() + "Beta\r\n(503) 555-01423\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       {{kCut, 10, 15, 1}}},
      {"a long last line", Group().substr(0, 25) + std::string(300, 'x'), {{kCut, 8, 81, 220}}},
      {"LF line ends: one long line, the LF reported once",
       "Alpha BBS\n2\n3\n4\n5\n6\n7\n8\n",
       {{kLoneLf, 1, 10}, {kCut, 1, 21, 4}, {kShortGroup, 1, 1, 1}}},
      {"an LF behind CR LF is text of the next line",
       "A\r\n\nB\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n", {{kLfInLine, 2, 1}}},
      {"one LF in a line of a CR LF list, as the import writes \xe2\x97\x99, is text",
       "Al\npha\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\x0a\r\n", {{kLfInLine, 1, 3}}},
      {"two LFs in a line ended by a CR are LF line ends",
       "A\nB\nC\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n", {{kLoneLf, 1, 2}}},
      {"an LF in a line, and LF line ends later: each told once",
       "A\nB\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nC\nD\nE\n",
       {{kLfInLine, 1, 2}, {kLoneLf, 9, 2}, {kShortGroup, 9, 1, 1}}},
      {"CR CR LF: a line end and an empty line each time, told once at the first",
       "A\r\r\n2\r\r\n3\r\r\n4\r\r\n",
       {{kCrCrLf, 1, 2}}},
      {"a CR line end, then an empty line ended by CR alone, is no CR CR LF",
       "A\r\r2\r3\r4\r5\r6\r7\r", {}},
      {"UTF-16, little-endian, with its mark: one finding, in place of the rest",
       std::string("\xFF\xFE" "A\0l\0p\0h\0a\0\r\0\n\0" "2\0\r\0\n\0", 20), {{kUtf16, 1, 1}}},
      {"UTF-16, big-endian", std::string("\xFE\xFF\0A\0\r\0\n\0\xe9", 11), {{kUtf16, 1, 1}}},
      {"UTF-16 without its mark, little-endian: a NUL beside each letter",
       std::string("A\0l\0p\0h\0a\0\r\0\n\0" "2\0\r\0\n\0", 20), {{kUtf16, 1, 1, 1}}},
      {"UTF-16 without its mark, big-endian, its first bytes across several entries",
       std::string("\0A\0\r\0\n\0\r\0\n\0\r\0\n\0\r\0\n", 18) +
           [] { std::string x; for (int i = 0; i < 30; ++i) x += std::string("\0x", 2); return x; }(),
       {{kUtf16, 1, 1, 2}}},
      {"NULs in every byte, as in a record file, are no UTF-16",
       std::string("\x05" "Alpha\0\0\0\0", 10) + "\r\n" + Group().substr(7),
       {{kNotText, 1, 7}, {kControlByte, 1, 1, 1}}},
      {"Windows-1252 text: told once, when the list has been read, at its first letter",
       "Caf\xe9 Z\xfcrich\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nx\r\n",
       {{kShortGroup, 9, 1, 1}, {kWindows1252, 1, 4}}},
      {"code page 437 text is no Windows text",
       "Caf\x82 Z\x81rich\r\n\xc9\xcd\xbb\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n", {}},
      {"UTF-8, once, at its first byte, with its lines counted, when the list has been read",
       "Z\xc3\xbcrich \xc3\xbc\r\n\xe2\x95\x94\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nx\r\n",
       {{kShortGroup, 9, 1, 1}, {kUtf8, 1, 2, 2}}},
      {"a four-byte character", "x\xf0\x9f\x98\x80" + Group().substr(5), {{kUtf8, 1, 2, 1}}},
      {"a UTF-8 byte order mark alone", "\xef\xbb\xbf" + Group(), {{kUtf8, 1, 1, 0}}},
      {"a byte order mark and UTF-8 text", "\xef\xbb\xbf" "A\r\n\xc3\xbc" + Group().substr(7),
       {{kUtf8, 1, 1, 1}}},
      {"a byte order mark before code page 437 text", "\xef\xbb\xbf\x81" + Group().substr(1),
       {{kUtf8, 1, 1, 0}}},
      {"code page 850: told once, when the list has been read, at its first letter",
       "K\x9d" "benhavn\r\nTroms\x9b\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n", {{kCp850, 1, 2}}},
      {"box drawing both code pages have says nothing of 850", "\xc9\xcd\xbb" + Group().substr(5),
       {}},
      {"CSV, by its row of field names: one finding, in place of the rest",
       "name,line2,line3\r\nThe Lighthouse BBS with a long name,(503) 555-0142,\"Portland, OR\"\r\n",
       {{kCsv, 1, 1}}},
      {"CSV with semicolons, quotes, a byte order mark and LF ends",
       "\xef\xbb\xbf\"Name\"; LINE2\nAlpha;2\n", {{kCsv, 1, 1}}},
      {"a name that holds a comma is no CSV", "name, line\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       {}},
      {"code page 437 lines are not UTF-8, though pairs in them may be",
       "Caf\x82 \xc9\xcd\xbb\r\n\xc3\r\n\xe2\x82\r\n\xc9\xcd\xcd\xbb\r\n5\r\n6\r\n7\r\n8\r\n", {}},
      {"the byte that breaks a UTF-8 character is looked at again, on any read's edge",
       "A\xc3\nB" + Group().substr(5), {{kLfInLine, 1, 3}, {kWindows1252, 1, 2}}},
      {"a line of UTF-8 and code page 437 is not UTF-8", "\xc3\xbc \x81" + Group().substr(5), {}},
      {"bytes behind a Ctrl-Z", Group() + "\x1a" "Ghost\r\n", {{kAfterEndMark, 9, 1, 7}}},
      {"a Ctrl-Z inside a line", "Al\x1apha", {{kShortGroup, 1, 1, 1}, {kAfterEndMark, 1, 3, 3}}},
      {"a blank line after the last group", Group() + "\r\n", {{kShortGroup, 9, 1, 1}}},
      {"text after the last group", Group() + "Beta\r\n2\r\n", {{kShortGroup, 9, 1, 2}}},
      {"an empty list", "", {{kEmptyList, 1, 1}}},
      {"a list that starts with Ctrl-Z", "\x1a", {{kEmptyList, 1, 1}}},
      {"a 513th group, with the entries counted", Groups(512) + "\r\n", {{kTooMany, 4097, 1, 513}}},
      {"groups up to a 600th", Groups(600), {{kTooMany, 4097, 1, 600}}},
      {"a NUL byte: no text, said once", std::string("\x89PNG\r\nA\0B\0\r\n", 12) + "3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       {{kNotText, 2, 2}}},
      {"a NUL byte among other bytes behind the end mark, said at the mark",
       Group() + std::string("\x1a\0\x89PNG", 6), {{kNotText, 9, 1}, {kAfterEndMark, 9, 1, 5}}},
      {"NULs and Ctrl-Zs behind the end mark pad a sector: text still",
       Group() + std::string("\x1a\0\x1a\0\0", 5), {{kAfterEndMark, 9, 1, 4}}},
      // Blank lines between groups: every ninth line blank shifts the list
      // from line 9 on, which is said first, before what it leads to.
      {"a blank line between two groups",
       std::string(21, 'n') + "\r\n" + Group().substr(7) + "\r\n" + Group(),
       {{kBlankLineGroups, 9, 1}, {kCut, 1, 21, 1}, {kShortGroup, 17, 1, 1}}},
      {"a line of spaces between groups", Group() + " \t \r\n" + Group(),
       {{kBlankLineGroups, 9, 1}, {kShortGroup, 17, 1, 1}}},
      {"groups of empty fields are no blank-line groups",
       "Beta\r\n2\r\n\r\n\r\n5\r\n\r\n\r\n\r\n" + Group(), {}},
      {"a blank name inside the list, late",
       Groups(20) + "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n" +
           std::string(21, 'n') + "\r\n",
       {{kBlankLineGroups, 161, 1}, {kCut, 169, 21, 1}, {kShortGroup, 169, 1, 1}}},
  };
}

TEST(CheckList, FindsWhatTheConverterWillDo) {
  for (const CheckCase& c : Cases()) {
    // Reads of one byte put a boundary inside each CR LF and each UTF-8 character, 2, 3 and 7
    // shift the boundaries about, and the last size takes any list here in one read. The findings
    // must not depend on the size.
    for (std::size_t read_size : {1, 2, 3, 7, 1 << 20}) {
      SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(read_size));
      CheckOutcome got = CheckListFromMemory(c.list, read_size);
      // The list's own faults are findings, not errors; an error would mean that reading failed.
      EXPECT_TRUE(got.error.ok());
      EXPECT_EQ(Summary(got.findings), c.findings);
    }
  }
}

TEST(CheckList, NamesTheEntryTheFieldAndTheCharacter) {
  // The second entry has three lines: a name, a phone number of 15 bytes and a line in UTF-8. That
  // gives a cut, a short group and UTF-8, in this order.
  std::string list = Group() + "Beta\r\n(503) 555-01423\r\nZ\xc3\xbcrich\r\n";
  std::vector<Finding> findings = CheckListFromMemory(list, 1 << 20).findings;
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(DescribeFinding(findings[0]),
            "entry 2, line2: the line has 15 bytes and the field holds 14; the converter "
            "drops the last 1, from here on: \"3\"");
  // The dropped bytes come with their own size, so the string is built from both and doesn't look
  // for a NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(findings[0].dropped),
                        findings[0].dropped_size), "3");
  // Three lines are there, so the first field left empty is the fourth.
  EXPECT_EQ(DescribeFinding(findings[1]),
            "entry 2 has only 3 of its 8 lines before the list ends, so the fields from "
            "line4 on stay empty");
  // Told last, though it stands on a line before the end: whether the list is UTF-8 is known only
  // when all of it has been read. C3 and BC are two characters in code page 437, so one letter
  // would show as two.
  EXPECT_EQ(DescribeFinding(findings[2]),
            "entry 2, line3: bytes C3 BC are \xc3\xbc (U+00FC) in UTF-8, but the record file "
            "holds code page 437 and shows them as \xe2\x94\x9c\xe2\x95\x9d; save the list in "
            "code page 437, or convert it with bbslist-import (reported once)");
}

// The words of what is found of the list as a whole: its byte order mark,
// its UTF-8 lines counted, code page 850 and CSV.
TEST(CheckList, NamesWhatTheWholeTextIs) {
  // A row gives a piece of the wording, which may begin and end in the middle of a sentence.
  struct Case {
    std::string list;
    const char* words;
  };
  // A byte order mark and UTF-8 text are told in one finding. In the second row the first line
  // holds both the mark and a letter, so it counts among the 2 lines; in the third the mark's line
  // has no other UTF-8, which leaves 1 and the singular wording. Without a mark the count has
  // other words, as the fourth row shows.
  const Case cases[] = {
      {"\xef\xbb\xbf" + Group(),
       "entry 1, name: bytes EF BB BF are a UTF-8 byte order mark, which editors do not show: "
       "the converter takes them as the first 3 characters of the name, and the record file "
       "shows them as \xe2\x88\xa9\xe2\x95\x97\xe2\x94\x90; save the list in code page 437, or "
       "convert it with bbslist-import, which leaves the mark out (reported once)"},
      {"\xef\xbb\xbf\xc3\xa9\r\n\xc3\xa9\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       "the record file shows them as \xe2\x88\xa9\xe2\x95\x97\xe2\x94\x90; 2 lines of the list "
       "hold UTF-8 text besides;"},
      {"\xef\xbb\xbf" "A\r\n\xc3\xa9\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       "; 1 line of the list holds UTF-8 text besides;"},
      {"\xc3\xa9\r\n\xc3\xa9\r\n\xc3\xa9\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       "shows them as \xe2\x94\x9c\xe2\x8c\x90; 3 lines of the list are UTF-8 text like it; save"},
      {"Troms\x9b" + Group().substr(5),
       "byte 9B and the others beyond ASCII read as code page 850, which MS-DOS wrote in "
       "western Europe: this one is \xc3\xb8 there, but the record file holds code page 437 "
       "and shows it as \xc2\xa2; import the list with bbslist-import --encoding cp850"},
      {"name;line2\r\n",
       "the first line names the fields as the first row of a table saved as CSV does: the "
       "converter reads each row as one line, not as an entry; make the list with "
       "bbslist-import --from csv"},
  };
  for (const Case& c : cases) {
    std::vector<Finding> findings = CheckListFromMemory(c.list, 1 << 20).findings;
    ASSERT_FALSE(findings.empty()) << c.words;
    // What is said of the whole text comes at the end of the findings, behind any short group or
    // cut.
    std::string words = DescribeFinding(findings.back());
    EXPECT_NE(words.find(c.words), std::string::npos) << words;
  }
}

TEST(CheckList, ShowsWhatACutDropsEscaped) {
  // The name keeps its 20 bytes and 56 are dropped: an escape sequence of 4, two box-drawing bytes
  // and 50 letters.
  std::string list = std::string(20, 'n') + "\x1b[2J\xc9\xcd" + std::string(50, 'z') + "\r\n";
  std::vector<Finding> findings = CheckListFromMemory(list, 1 << 20).findings;
  ASSERT_FALSE(findings.empty());
  std::string text = DescribeFinding(findings[0]);
  // The wording shows the first 40 dropped bytes: 4 and 2, then 34 of the letters, and dots for
  // the rest. The ESC is written as \x1b so that it can't act on a terminal, and the box-drawing
  // bytes are decoded from code page 437.
  EXPECT_NE(text.find("from here on: \"\\x1b[2J\xe2\x95\x94\xe2\x95\x90" +
                      std::string(34, 'z') + "...\""),
            std::string::npos)
      << text;
}

// Blank lines between the groups: the finding says how the whole list
// reads, and names the import that keeps it whole.
TEST(CheckList, TellsWhereBlankLinesStand) {
  // A list with blank lines in it, the shape the check must see in them and the advice that
  // follows from the shape.
  struct ShapeCase {
    const char* what;
    std::string list;
    BlankLineShape shape;
    const char* words;
  };
  // The fourth of its eight lines is blank. Read as paragraphs the entry would fall in two, so it
  // tells the two shapes apart.
  const std::string empty_field = "Beta\r\n2\r\n3\r\n\r\n5\r\n6\r\n7\r\n8\r\n";
  const ShapeCase cases[] = {
      {"entries of eight, a blank line behind each, one with an empty field",
       Group() + "\r\n" + empty_field + "\r\n" + Group() + "\r\n",
       BlankLineShape::kBetweenEntries,
       "the list reads as entries of eight lines with blank lines between them: make the list "
       "with bbslist-import --blank-between, which keeps a blank line inside an entry as its "
       "empty field"},
      {"entries of eight without empty fields read alike as paragraphs",
       Group() + "\r\n\r\n" + Group(), BlankLineShape::kParagraphs,
       "the list reads as paragraphs of at most eight lines, a blank line ending each: make the "
       "list with bbslist-import --paragraphs"},
      {"a blank line in a last entry cut short may end a paragraph",
       Group() + "\r\nA\r\nB\r\n\r\nC\r\n", BlankLineShape::kParagraphs, "--paragraphs"},
      {"nine lines after a blank one fit neither",
       Group() + "\r\n" + Group() + "ninth\r\n", BlankLineShape::kNeither,
       "they fit neither entries of eight lines with blank lines between them (line 18 follows "
       "an entry's eighth line and is not blank) nor paragraphs of at most eight lines (line 18 "
       "is the ninth of one): mend the list by hand"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Reads of 5 bytes, shorter than an entry, so the shape has to be carried from one read to the
    // next.
    std::vector<Finding> findings = CheckListFromMemory(c.list, 5).findings;
    ASSERT_FALSE(findings.empty());
    // The kind comes first and stops the test, as the shape below is read from a finding that must
    // be about blank lines.
    ASSERT_EQ(findings[0].kind, FindingKind::kBlankLineGroups);
    EXPECT_EQ(findings[0].blank_lines.shape(), c.shape);
    std::string text = DescribeFinding(findings[0]);
    EXPECT_NE(text.find(c.words), std::string::npos) << text;
  }
}

// A 513th entry of nothing but blank lines at the end is told to go.
TEST(CheckList, TellsBlankLinesPastTheLastEntryToGo) {
  // Both lists go past the 512th entry with two lines more. If both are blank, deleting them is
  // enough; a single "x" among them is content, and then the advice is to split the list.
  for (const auto& [list, words] :
       {std::pair{Groups(512) + "\r\n\r\n", "the lines from here to the end are blank: delete them"},
        std::pair{Groups(512) + "\r\nx\r\n", "split the list"}}) {
    std::vector<Finding> findings = CheckListFromMemory(list, 1 << 20).findings;
    // Too many entries is the one finding: the two lines past the table aren't told again as a
    // short group.
    ASSERT_EQ(findings.size(), 1u);
    std::string text = DescribeFinding(findings[0]);
    EXPECT_NE(text.find(words), std::string::npos) << text;
  }
}

TEST(CheckList, StopsAtAFailedRead) {
  // Three entries are 84 bytes, twelve reads of 7, so the fault comes while there is still list to
  // read.
  CheckOutcome got = CheckListFromMemory(Groups(3), 7, {{Op::kRead, 5, Fault::kIoFault}});
  // The outcome carries the code of the fault itself, so a caller can tell what went wrong with
  // the read.
  EXPECT_EQ(got.error.code, NativeError(Fault::kIoFault).code);
  // The part read before the fault isn't judged as if the list had ended there, which might be
  // told as a short group.
  EXPECT_TRUE(got.findings.empty());
}

}  // namespace
