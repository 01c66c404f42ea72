#include "charset/shown_text.h"

#include <cstdint>
#include <cstdio>

#include "charset/utf8.h"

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
  char escape[16];
  if (code < 0x80) {
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(code));
  } else {
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
  }
  return escape;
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
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\x%02x", bytes[i]);
      out += escape;
      ++i;
      continue;
    }
    out += ShownCharacter(c.code);
    i += c.length;
  }
  return out;
}

std::string DescribeCharacter(char32_t code) {
  char number[16];
  std::snprintf(number, sizeof number, " (U+%04X)", static_cast<unsigned>(code));
  return ShownCharacter(code) + number;
}
