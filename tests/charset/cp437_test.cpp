// Code page 437: every byte through the table and back, against the
// characters an MS-DOS screen shows for the upper half, written out here.
#include "charset/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes 80h to FFh as the screen shows them, in order; the last is the
// non-breaking space.
const std::string kUpperHalf =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

TEST(Cp437, TheUpperHalfIsWhatTheScreenShows) {
  std::string decoded;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    AppendCp437AsUtf8(static_cast<std::uint8_t>(byte), decoded);
  }
  EXPECT_EQ(decoded, kUpperHalf);
}

TEST(Cp437, TheLowerHalfIsAscii) {
  for (int byte = 0; byte < 0x80; ++byte) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(byte)), static_cast<char32_t>(byte));
    std::string decoded;
    AppendCp437AsUtf8(static_cast<std::uint8_t>(byte), decoded);
    EXPECT_EQ(decoded, std::string(1, static_cast<char>(byte)));
  }
}

// The pictures an MS-DOS screen shows for 01h to 1Fh, then for 7Fh.
const std::u32string kControlGlyphs = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂";

TEST(Cp437, TakesTheGlyphOfEachControlByte) {
  ASSERT_EQ(kControlGlyphs.size(), 32u);
  for (std::size_t i = 0; i < kControlGlyphs.size(); ++i) {
    std::uint8_t byte = i < 31 ? static_cast<std::uint8_t>(i + 1) : 0x7F;
    EXPECT_EQ(Cp437FromUnicode(kControlGlyphs[i]), byte) << "byte " << int{byte};
    EXPECT_EQ(Cp437GlyphOf(byte), kControlGlyphs[i]);
    EXPECT_EQ(Cp437FromUnicode(byte), byte) << "and the control itself";
  }
  EXPECT_EQ(Cp437GlyphOf(0), U'\0');
  EXPECT_EQ(Cp437GlyphOf(0x41), U'A');
  EXPECT_EQ(Cp437GlyphOf(0xC9), U'╔');
}

// Encoding is the exact inverse of decoding: every byte comes back as
// itself, and no other character below U+10000 has a form but the glyphs
// of the control bytes.
TEST(Cp437, EncodingInvertsDecoding) {
  for (int byte = 0; byte < 256; ++byte) {
    char32_t code = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(Cp437FromUnicode(code), byte) << "byte " << byte;
  }
  int mapped = 0;
  for (char32_t code = 0; code < 0x10000; ++code) mapped += Cp437FromUnicode(code).has_value();
  EXPECT_EQ(mapped, 256 + 32);
  for (char32_t code : {U'€', U'“', U'ã', U'\U0001F600', char32_t{0x10FFFF}}) {
    EXPECT_EQ(Cp437FromUnicode(code), std::nullopt) << static_cast<unsigned>(code);
  }
}

}  // namespace
