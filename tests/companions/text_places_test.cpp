// The lines of an import's text and the places in it: the lines a text
// splits into at each kind of line end, and the place of a byte as the
// search from the nearest line start kept gives it and as the walk from the
// text's start gives it, which must be the same.
#include "companions/text_places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct Line {
  std::string text;
  std::uint64_t number;
  bool cr_run;
  bool operator==(const Line&) const = default;
};

std::vector<Line> LinesOf(std::string_view text) {
  std::vector<Line> lines;
  ForEachLine(text, [&](std::string_view line, std::uint64_t number, bool cr_run) {
    lines.push_back({std::string(line), number, cr_run});
    return true;
  });
  return lines;
}

TEST(ForEachLine, EndsALineAtEachKindOfLineEnd) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"nothing", "", {}},
      {"LF", "a\nb\n", {{"a", 1, false}, {"b", 2, false}}},
      {"CR LF, the last line without an end", "a\r\nb", {{"a", 1, false}, {"b", 2, false}}},
      {"CR alone", "a\rb\r", {{"a", 1, false}, {"b", 2, false}}},
      {"CRs alone end a line each", "a\r\r\rb", {{"a", 1, false}, {"", 2, false}, {"", 3, false},
                                                 {"b", 4, false}}},
      {"CRs doubled in front of an LF are one end", "a\r\r\nb\r\r\r\n",
       {{"a", 1, true}, {"b", 2, true}}},
      {"lone CRs, then a run in front of an LF", "a\r\rb\r\r\nc",
       {{"a", 1, false}, {"", 2, false}, {"b", 3, true}, {"c", 4, false}}},
      {"an LF alone ends an empty line", "\n\n", {{"", 1, false}, {"", 2, false}}},
      {"an LF behind a lone CR's line", "\r\n\r", {{"", 1, false}, {"", 2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LinesOf(c.text), c.lines);
  }
}

// Whether byte `offset` of `text` is in a line end of CRs and an LF past
// its first byte, where the two ways of finding a place differ: the walk
// names the line end's start, the search the byte itself. No message of
// the import points there: a message about a line end names its first
// byte.
bool InsideCrLf(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset >= text.size()) return false;
  if (text[offset] != '\r' && text[offset] != '\n') return false;
  std::size_t start = offset;
  while (start > 0 && text[start - 1] == '\r') --start;
  if (start == offset && text[offset] != '\n') return false;
  std::size_t lf = text.find_first_not_of('\r', offset);
  return lf != text.npos && text[lf] == '\n' && start < offset;
}

void ExpectTheSamePlaces(std::string_view text, bool characters, std::vector<std::size_t> offsets) {
  TextPlaces places(text, characters);
  for (std::size_t offset : offsets) {
    if (InsideCrLf(text, offset)) continue;
    InputPosition walked = PositionIn(text, offset, !characters);
    InputPosition found = places.At(offset);
    ASSERT_EQ(found.line, walked.line) << "at byte " << offset;
    ASSERT_EQ(found.column, walked.column) << "at byte " << offset;
  }
}

TEST(TextPlaces, GivesThePlaceTheWalkFromTheStartGives) {
  // Every kind of line end, text of more than one byte a character, and
  // more than the 64 KiB between the line starts that the search keeps.
  const std::string pieces[] = {"ab", "\n", "\r\n", "\r", "\r\r\n", "\r\r", "\xc3\xa9", "\xe2\x82\xac",
                                "", "x"};
  std::mt19937 random(36);
  std::string text;
  while (text.size() < 100'000) text += pieces[random() % std::size(pieces)];
  // The walk costs a pass from the start for each place: a sample of them,
  // the end among them.
  std::vector<std::size_t> ascending{text.size()}, shuffled;
  while (ascending.size() < 300) ascending.push_back(random() % text.size());
  std::sort(ascending.begin(), ascending.end());
  shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  for (bool characters : {false, true}) {
    SCOPED_TRACE(characters ? "characters" : "bytes");
    ExpectTheSamePlaces(text, characters, ascending);
    ExpectTheSamePlaces(text, characters, shuffled);
  }
}

TEST(TextPlaces, NamesEachPlaceOfAShortText) {
  // "é" is two bytes and one character; the CR alone ends line 2, the CR
  // CR LF line 3.
  std::string text = "a\xc3\xa9z\nb\rc\r\r\nd";
  struct Case {
    std::size_t offset;
    InputPosition bytes, characters;
  };
  const Case cases[] = {
      {0, {1, 1}, {1, 1}}, {3, {1, 4}, {1, 3}},  {4, {1, 5}, {1, 4}},  {5, {2, 1}, {2, 1}},
      {7, {3, 1}, {3, 1}}, {8, {3, 2}, {3, 2}}, {11, {4, 1}, {4, 1}}, {12, {4, 2}, {4, 2}},
  };
  for (bool characters : {false, true}) {
    TextPlaces places(text, characters);
    for (const Case& c : cases) {
      InputPosition expected = characters ? c.characters : c.bytes;
      InputPosition got = places.At(c.offset);
      EXPECT_EQ(got.line, expected.line) << "at byte " << c.offset;
      EXPECT_EQ(got.column, expected.column) << "at byte " << c.offset;
    }
  }
}

}  // namespace
