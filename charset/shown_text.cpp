#include "charset/shown_text.h"

#include <cstdint>
#include <vector>

#include "charset/utf8.h"
#include "common/hex.h"
#include "common/terminal_controls.h"

bool IsUnsafeToShow(char32_t code) { return TerminalActsOn(code); }

namespace {

void AppendEscape(char32_t code, std::string& out) {
  out += code < 0x80 ? "\\x" : "\\u";
  AppendHex(out, code, code < 0x80 ? 2 : 4, HexCase::kLower);
}

}  // namespace

std::string EscapedCharacter(char32_t code) {
  std::string out;
  AppendEscape(code, out);
  return out;
}

std::string EscapedByte(std::uint8_t byte) {
  std::string out = "\\x";
  AppendHex(out, byte, 2, HexCase::kLower);
  return out;
}

std::string ShownCharacter(char32_t code) {
  // One string returned on every path, which the compiler builds in place.
  std::string out;
  if (IsUnsafeToShow(code)) {
    AppendEscape(code, out);
  } else {
    AppendUtf8(code, out);
  }
  return out;
}

namespace {

// Appends the character of `text` that begins at byte `at` to `out`, as it
// is safe to show; returns the byte after it.
std::size_t AppendShown(std::string_view text, std::size_t at, std::string& out) {
  auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  Utf8Char c = DecodeUtf8(bytes + at, text.size() - at);
  if (c.kind != Utf8Char::kValid) {
    out += EscapedByte(bytes[at]);
    return at + 1;
  }
  out += ShownCharacter(c.code);
  return at + c.length;
}

}  // namespace

std::string ShownText(std::string_view text, std::size_t most) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    if (characters == most) {
      out += "... (" + std::to_string(text.size()) + " bytes)";
      break;
    }
    at = AppendShown(text, at, out);
  }
  return out;
}

std::string ShownName(std::string_view name, std::size_t most) {
  std::vector<std::size_t> starts;  // of each character
  std::string out;
  for (std::size_t at = 0; at < name.size();) {
    starts.push_back(at);
    at = AppendShown(name, at, out);
  }
  if (starts.size() <= most) return out;
  // A third of it from the start, and the rest from the end.
  std::size_t head = most / 3;
  out.clear();
  for (std::size_t i = 0; i < head; ++i) AppendShown(name, starts[i], out);
  out += "...(" + std::to_string(name.size()) + " bytes)...";
  for (std::size_t i = starts.size() - (most - head); i < starts.size(); ++i) {
    AppendShown(name, starts[i], out);
  }
  return out;
}

std::string DescribeCharacter(char32_t code) {
  std::string out = ShownCharacter(code) + " (U+";
  AppendHex(out, code, 4);
  return out + ")";
}
