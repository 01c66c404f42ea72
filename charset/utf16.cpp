/*
 * Tells the byte order of UTF-16 text, from its mark or from where its NULs fall, and turns such
 * text into UTF-8. Neither test consumes anything, and the decoder does not skip a mark, so the
 * caller has to drop those two bytes first.
 */
#include "charset/utf16.h"

#include <algorithm>
#include <cstdint>

#include "charset/utf8.h"

std::optional<bool> Utf16ByteOrder(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return false;
  if (bytes.starts_with("\xFE\xFF")) return true;
  return std::nullopt;
}

std::optional<bool> Utf16ByteOrderByNuls(std::string_view bytes) {
  std::size_t units = std::min<std::size_t>(bytes.size(), 512) / 2;
  if (units < 2) return std::nullopt;
  std::size_t nul_first = 0, nul_second = 0;
  for (std::size_t i = 0; i < units; ++i) {
    nul_first += bytes[2 * i] == '\0';
    nul_second += bytes[2 * i + 1] == '\0';
  }
  // Most, three in four: characters beyond Latin-1 have no NUL.
  auto most = [&](std::size_t nuls) { return nuls * 4 >= units * 3; };
  // Of 256 units, 192 NULs on one side are enough, but a single NUL on the other side rules that
  // order out.
  if (nul_second == 0 && most(nul_first)) return true;
  if (nul_first == 0 && most(nul_second)) return false;
  return std::nullopt;
}

Utf16Text DecodeUtf16(std::string_view bytes, bool big_endian) {
  Utf16Text text;
  auto unit = [&](std::size_t at) {
    auto high = static_cast<std::uint8_t>(bytes[big_endian ? at : at + 1]);
    auto low = static_cast<std::uint8_t>(bytes[big_endian ? at + 1 : at]);
    return static_cast<char32_t>(high << 8 | low);
  };
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    if (at + 1 == bytes.size()) {
      text.fault = at;
      return text;
    }
    char32_t code = unit(at);
    if (code >= 0xD800 && code <= 0xDBFF && at + 3 < bytes.size()) {
      char32_t next = unit(at + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // D83Dh DE00h gives 10000h + F400h + 200h = 1F600h. The step below passes the first unit,
        // the loop's own step the second.
        AppendUtf8(0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00), text.utf8);
        at += 2;
        continue;
      }
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      text.fault = at;
      return text;
    }
    AppendUtf8(code, text.utf8);
  }
  return text;
}
