// UTF-8 as the standard has it: every length at its bounds, and every form
// of malformed input.
#include "charset/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset/shown_text.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Utf8, DecodesEveryLengthAtItsBounds) {
  struct Case {
    std::string bytes;
    char32_t code;
  };
  const Case cases[] = {
      {std::string(1, '\0'), 0},  {"\x7f", 0x7F},          {"\xc2\x80", 0x80},
      {"\xc3\xbc", 0xFC},         {"\xdf\xbf", 0x7FF},     {"\xe0\xa0\x80", 0x800},
      {"\xed\x9f\xbf", 0xD7FF},   {"\xee\x80\x80", 0xE000}, {"\xef\xbf\xbf", 0xFFFF},
      {"\xf0\x90\x80\x80", 0x10000}, {"\xf4\x8f\xbf\xbf", 0x10FFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code));
    std::vector<std::uint8_t> bytes = Bytes(c.bytes + "x");  // something after it
    Utf8Char got = DecodeUtf8(bytes.data(), bytes.size());
    EXPECT_EQ(got.kind, Utf8Char::kValid);
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.length, c.bytes.size());
    std::string encoded;
    AppendUtf8(c.code, encoded);
    EXPECT_EQ(encoded, c.bytes);
  }
}

TEST(Utf8, RefusesEveryMalformedForm) {
  const char* invalid[] = {
      "\x80",              // a continuation byte alone
      "\xbf",
      "\xc0\x80",          // overlong forms of two, three and four bytes
      "\xc1\xbf",
      "\xe0\x80\x80",
      "\xe0\x9f\xbf",
      "\xf0\x80\x80\x80",
      "\xf0\x8f\xbf\xbf",
      "\xed\xa0\x80",      // surrogates
      "\xed\xbf\xbf",
      "\xf4\x90\x80\x80",  // above U+10FFFF
      "\xf5\x80\x80\x80",
      "\xf8\x88\x80\x80\x80",
      "\xfe",              // bytes that never occur
      "\xff",
      "\xc3\x41",          // a lead byte without its continuation
      "\xe2\x28\xa1",
      "\xe2\x82\x41",
      "\xf0\x9f\x98\x41",
  };
  for (const char* text : invalid) {
    std::vector<std::uint8_t> bytes = Bytes(text);
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(DecodeUtf8(bytes.data(), bytes.size()).kind, Utf8Char::kInvalid);
  }
}

TEST(Utf8, TellsACharacterCutShortByTheEndOfTheBytes) {
  for (const char* text : {"\xc3", "\xe2\x82", "\xe2", "\xf0\x9f\x98", "\xf0"}) {
    std::vector<std::uint8_t> bytes = Bytes(text);
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(DecodeUtf8(bytes.data(), bytes.size()).kind, Utf8Char::kIncomplete);
  }
  // A wrong byte before the end is wrong, not incomplete.
  std::vector<std::uint8_t> bytes = Bytes("\xe0\x80");
  EXPECT_EQ(DecodeUtf8(bytes.data(), bytes.size()).kind, Utf8Char::kInvalid);
}

TEST(Utf8, DescribesACharacterWithItsNumber) {
  EXPECT_EQ(DescribeCharacter(0xFC), "\xc3\xbc (U+00FC)");
  EXPECT_EQ(DescribeCharacter(0x20AC), "\xe2\x82\xac (U+20AC)");
  EXPECT_EQ(DescribeCharacter(0x1F600), "\xf0\x9f\x98\x80 (U+1F600)");
}

}  // namespace
