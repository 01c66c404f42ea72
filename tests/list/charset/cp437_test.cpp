// Code page 437: every byte through the table and back, against the
// characters an MS-DOS screen shows for the upper half, written out here.
#include "list/charset/cp437.h"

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

// Encoding is the exact inverse of decoding: every byte comes back as
// itself, and no other character below U+10000 has a form.
TEST(Cp437, EncodingInvertsDecoding) {
  for (int byte = 0; byte < 256; ++byte) {
    char32_t code = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(Cp437FromUnicode(code), byte) << "byte " << byte;
  }
  int mapped = 0;
  for (char32_t code = 0; code < 0x10000; ++code) mapped += Cp437FromUnicode(code).has_value();
  EXPECT_EQ(mapped, 256);
  for (char32_t code : {U'€', U'“', U'ã', U'\U0001F600', char32_t{0x10FFFF}}) {
    EXPECT_EQ(Cp437FromUnicode(code), std::nullopt) << static_cast<unsigned>(code);
  }
}

}  // namespace
