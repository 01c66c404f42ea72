#include "companions/json_writer.h"

#include <cstdint>

#include "charset/cp437.h"
#include "charset/shown_text.h"
#include "charset/utf8.h"
#include "common/hex.h"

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
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(compact.data());
  bool in_string = false;
  for (std::size_t i = 0; i < compact.size();) {
    char c = compact[i];
    if (bytes[i] < 0x7F) {
      out += c;
      ++i;
      if (in_string && c == '\\') {
        out += compact[i++];
      } else if (c == '"') {
        in_string = !in_string;
      } else if (!in_string && (c == ':' || c == ',')) {
        out += ' ';
      }
      continue;
    }
    Utf8Char u = DecodeUtf8(bytes + i, compact.size() - i);
    std::size_t length = u.kind == Utf8Char::kValid ? u.length : 1;
    if (u.kind == Utf8Char::kValid && IsUnsafeToShow(u.code)) {
      out += "\\u";
      AppendHex(out, u.code, 4, HexCase::kLower);
    } else {
      out.append(compact, i, length);
    }
    i += length;
  }
}
