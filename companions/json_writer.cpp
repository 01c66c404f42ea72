#include "companions/json_writer.h"

#include <cstdint>

#include "charset/cp437.h"
#include "charset/shown_text.h"
#include "charset/utf8.h"
#include "common/hex.h"

namespace {

// Appends a scalar or a key as the library writes it, each character that
// a terminal acts on escaped. The library's UTF-8 is valid and escapes the
// controls below 20h itself, so that what is left to escape is whole
// characters, and only inside strings.
void AppendScalar(const Json& value, std::string& out) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    if (bytes[i] < 0x7F) {
      out += text[i++];
      continue;
    }
    Utf8Char c = DecodeUtf8(bytes + i, text.size() - i);
    std::size_t length = c.kind == Utf8Char::kValid ? c.length : 1;
    if (c.kind == Utf8Char::kValid && IsUnsafeToShow(c.code)) {
      out += "\\u";
      AppendHex(out, c.code, 4, HexCase::kLower);
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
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
  if (value.is_object()) {
    out += '{';
    const char* between = "";
    for (const auto& [key, member] : value.items()) {
      out += between;
      AppendScalar(Json(key), out);
      out += ": ";
      AppendJsonLine(member, out);
      between = ", ";
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    const char* between = "";
    for (const Json& item : value) {
      out += between;
      AppendJsonLine(item, out);
      between = ", ";
    }
    out += ']';
  } else {
    AppendScalar(value, out);
  }
}
