#include "companions/json_writer.h"

#include <cstdint>

#include "charset/cp437.h"
#include "charset/shown_text.h"
#include "charset/utf8.h"
#include "common/hex.h"

namespace {

// Appends the character that `text` begins with, from byte 7Fh up, or
// its \u escape where a terminal acts on it rather than shows it; returns
// its length in bytes.
std::size_t AppendShowable(std::string_view text, std::string& out) {
  Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (c.kind != Utf8Char::kValid) {
    out += text[0];
    return 1;
  }
  if (IsUnsafeToShow(c.code)) {
    out += "\\u";
    AppendHex(out, c.code, 4, HexCase::kLower);
  } else {
    out.append(text.data(), c.length);
  }
  return c.length;
}

}  // namespace

Json JsonText(std::string_view text, TextCoding coding) {
  if (coding == TextCoding::kUtf8) return std::string(text);
  std::string decoded;
  decoded.reserve(text.size());
  for (char c : text) AppendCp437AsUtf8(static_cast<std::uint8_t>(c), decoded);
  return decoded;
}

void AppendJsonLine(const Json& value, std::string& out) {
  // The library writes the value compactly; the pass over it puts a space
  // behind each colon and comma between the items, and escapes what a
  // terminal acts on. Its UTF-8 is valid and escapes the controls below 20h
  // and the quotes in strings, so that a quote alone opens or closes one,
  // and what is left to escape is whole characters, all inside strings.
  std::string compact = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  bool in_string = false;
  for (std::size_t i = 0; i < compact.size();) {
    char c = compact[i];
    if (static_cast<std::uint8_t>(c) >= 0x7F) {
      i += AppendShowable(std::string_view(compact).substr(i), out);
      continue;
    }
    out += c;
    ++i;
    if (in_string && c == '\\') {
      out += compact[i++];
    } else if (c == '"') {
      in_string = !in_string;
    } else if (!in_string && (c == ':' || c == ',')) {
      out += ' ';
    }
  }
}
