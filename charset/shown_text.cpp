#include "charset/shown_text.h"

#include <cstdint>

#include "charset/utf8.h"
#include "common/hex.h"

bool IsUnsafeToShow(char32_t code) {
  // C0, DEL and C1; Unicode's Bidi_Control characters; the line and
  // paragraph separators, which some terminals take as line ends.
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E ||
         code == 0x200F || (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string ShownCharacter(char32_t code) {
  std::string out;
  if (!IsUnsafeToShow(code)) {
    AppendUtf8(code, out);
    return out;
  }
  out += code < 0x80 ? "\\x" : "\\u";
  AppendHex(out, code, code < 0x80 ? 2 : 4, HexCase::kLower);
  return out;
}

std::string ShownText(std::string_view text, std::size_t most) {
  std::string out;
  auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    if (characters == most) {
      out += "... (" + std::to_string(text.size()) + " bytes)";
      break;
    }
    Utf8Char c = DecodeUtf8(bytes + i, text.size() - i);
    if (c.kind != Utf8Char::kValid) {
      out += "\\x";
      AppendHex(out, bytes[i], 2, HexCase::kLower);
      ++i;
      continue;
    }
    out += ShownCharacter(c.code);
    i += c.length;
  }
  return out;
}

std::string DescribeCharacter(char32_t code) {
  std::string out = ShownCharacter(code) + " (U+";
  AppendHex(out, code, 4);
  return out + ")";
}
