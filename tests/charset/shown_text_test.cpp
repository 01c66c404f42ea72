// Text from the input, made safe to show: every character a terminal acts
// on, every byte that is not UTF-8, and the cut of a long text.
#include "charset/shown_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "charset/utf8.h"

namespace {

std::string Utf8(char32_t code) {
  std::string out;
  AppendUtf8(code, out);
  return out;
}

TEST(ShownText, EscapesEveryCharacterATerminalActsOn) {
  std::vector<char32_t> unsafe;
  for (char32_t c = 0; c < 0x20; ++c) unsafe.push_back(c);
  for (char32_t c = 0x7F; c <= 0x9F; ++c) unsafe.push_back(c);
  // Unicode's Bidi_Control set, and the line and paragraph separators.
  for (char32_t c : {0x061C, 0x200E, 0x200F, 0x2028, 0x2029}) unsafe.push_back(c);
  for (char32_t c = 0x202A; c <= 0x202E; ++c) unsafe.push_back(c);
  for (char32_t c = 0x2066; c <= 0x2069; ++c) unsafe.push_back(c);
  for (char32_t c : unsafe) {
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, c < 0x80 ? "\\x%02x" : "\\u%04x",
                  static_cast<unsigned>(c));
    std::string text = "a", shown = "a";
    text += Utf8(c);
    shown += wanted;
    text += 'b';
    shown += 'b';
    EXPECT_EQ(ShownText(text), shown) << static_cast<unsigned>(c);
  }
}

TEST(ShownText, LeavesPrintableTextAlone) {
  for (const std::string& text :
       {std::string("plain"), std::string("Z\xc3\xbcrich \xe2\x95\x94\xe2\x95\x90"),
        Utf8(0xA0) + Utf8(0x200D) + Utf8(0x2027) + Utf8(0x2065) + Utf8(0x206A) + Utf8(0x1F600),
        std::string("C:\\lists\\BBSLIST.DAT")}) {
    EXPECT_EQ(ShownText(text), text);
  }
}

TEST(ShownText, ShowsBytesThatAreNotUtf8) {
  EXPECT_EQ(ShownText("a\xff\xc3(\x9b"), "a\\xff\\xc3(\\x9b");
  EXPECT_EQ(ShownText("\xe2\x80"), "\\xe2\\x80");
}

TEST(ShownText, CutsALongTextAndTellsItsLength) {
  EXPECT_EQ(ShownText(std::string(80, 'k')), std::string(80, 'k'));
  EXPECT_EQ(ShownText(std::string(81, 'k')), std::string(80, 'k') + "... (81 bytes)");
  std::string wide;
  for (int i = 0; i < 10; ++i) wide += "\xc3\xbc";
  EXPECT_EQ(ShownText(wide, 4), "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc... (20 bytes)");
  EXPECT_EQ(ShownText(std::string(3, '\x1b'), 2), "\\x1b\\x1b... (3 bytes)");
}

TEST(ShownName, ShortensALongNameInItsMiddleKeepingItsEnd) {
  std::string name = "C:\\Users\\";
  while (name.size() < 300) name += "Listen der Mailboxen\\";
  name += "BBSLIST.DAT";
  std::string shown = ShownName(name);
  EXPECT_EQ(shown, name.substr(0, 26) + "...(" + std::to_string(name.size()) + " bytes)..." +
                       name.substr(name.size() - 54));
  EXPECT_TRUE(shown.ends_with("\\BBSLIST.DAT"));
  // Whole up to the bound, and made safe to show as any text.
  EXPECT_EQ(ShownName(std::string(80, 'n')), std::string(80, 'n'));
  EXPECT_EQ(ShownName("a\x1b[2J\xff.dat"), "a\\x1b[2J\\xff.dat");
  // Characters, not bytes: each escape and each letter beyond ASCII whole.
  std::string wide;
  for (int i = 0; i < 10; ++i) wide += "\xc3\xbc\x1b";
  EXPECT_EQ(ShownName(wide, 6),
            "\xc3\xbc\\x1b...(30 bytes)...\xc3\xbc\\x1b\xc3\xbc\\x1b");
}

}  // namespace
