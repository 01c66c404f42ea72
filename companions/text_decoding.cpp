#include "companions/text_decoding.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "charset/cp850.h"
#include "charset/shown_text.h"
#include "charset/utf16.h"
#include "charset/utf8.h"
#include "charset/windows1252.h"
#include "companions/list_builder.h"
#include "companions/messages.h"
#include "companions/text_places.h"
#include "list/list_bytes.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The error for a UTF-16 text that stops at byte `fault` of `bytes` (its
// mark left out), `decoded` being what came before.
ImportMessage Utf16Fault(std::string_view bytes, std::size_t fault, std::string_view decoded) {
  ImportMessage message;
  message.error = true;
  message.kind = ImportKind::kNotUtf16;
  message.at = PositionIn(decoded, decoded.size());
  message.text = bytes.size() - fault == 1
                     ? "an odd byte at the end, which UTF-16 has no use for"
                     : "a surrogate without its pair, which is not UTF-16";
  return message;
}

// How an encoding is named in the import's words.
const char* Described(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8: return "UTF-8";
    case TextEncoding::kCp437: return "code page 437";
    case TextEncoding::kCp850: return "code page 850";
    case TextEncoding::kWindows1252: return "Windows-1252";
    case TextEncoding::kLatin1: return "Latin-1";
    case TextEncoding::kUtf16Le: return "UTF-16, little-endian";
    case TextEncoding::kUtf16Be: return "UTF-16, big-endian";
  }
  return "";
}

// Decodes `input` in a single-byte encoding other than code page 437 into
// `decoded`; false, having said why, for a byte of no character.
bool ReadSingleBytes(std::string_view input, TextEncoding encoding, ListBuilder& builder,
                     DecodedText& decoded) {
  bool latin1_told = false;
  for (std::size_t i = 0; i < input.size(); ++i) {
    auto byte = static_cast<std::uint8_t>(input[i]);
    if (encoding == TextEncoding::kCp850) {
      AppendUtf8(Cp850ToUnicode(byte), decoded.storage);
      continue;
    }
    std::optional<char32_t> code = Windows1252ToUnicode(byte);
    bool latin1 = encoding == TextEncoding::kLatin1;
    if (!code) {
      builder.TellError(ImportKind::kNotWindows1252, PositionIn(input, i, true),
                        "byte " + HexByte(byte) + " stands for no character in Windows-1252" +
                            (latin1 ? ", which text named Latin-1 is read as, and for a control "
                                 "character in Latin-1, which no list holds"
                               : ""));
      return false;
    }
    if (latin1 && byte >= 0x80 && byte <= 0x9F && !latin1_told) {
      // Latin-1 has only control characters here, which no text holds:
      // text named Latin-1 that has these bytes is Windows text.
      latin1_told = true;
      ImportMessage message;
      message.kind = ImportKind::kLatin1AsWindows;
      message.at = PositionIn(input, i, true);
      message.character = *code;
      message.options = {"--encoding windows-1252"};
      message.text = "byte " + HexByte(byte) + " is a control character in Latin-1 (ISO-8859-1), "
                     "which no text holds; it is read as Windows-1252 reads it, as " +
                     DescribeCharacter(*code) + ", as Windows and browsers read text named "
                     "Latin-1 (reported once)";
      builder.Tell(std::move(message));
    }
    AppendUtf8(*code, decoded.storage);
  }
  decoded.text = decoded.storage;
  decoded.characters = true;
  return true;
}

// The error for UTF-16 without a byte order mark, read as something else:
// how to read it as what it is.
ImportMessage Utf16WithoutMark(bool big_endian, const char* what) {
  const char* order = big_endian ? "utf-16be" : "utf-16le";
  ImportMessage message;
  message.error = true;
  message.kind = ImportKind::kUtf16NoMark;
  message.options = {std::string("--encoding ") + order};
  message.text = std::string(what) +
                 " is UTF-16 without a byte order mark, a NUL beside each letter (" +
                 (big_endian ? "big" : "little") + "-endian)";
  return message;
}

// DecodeText on the text before the end mark.
bool ReadEncoded(std::string_view input, TextEncoding encoding, ListBuilder& builder,
                 DecodedText& decoded) {
  std::optional<bool> big_endian = Utf16ByteOrder(input);
  std::size_t mark = big_endian ? 2 : 0;
  if (!big_endian && (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be)) {
    big_endian = encoding == TextEncoding::kUtf16Be;
  }
  if (big_endian) {
    Utf16Text utf16 = DecodeUtf16(input.substr(mark), *big_endian);
    decoded.storage = std::move(utf16.utf8);
    if (utf16.fault) {
      builder.Tell(Utf16Fault(input.substr(mark), *utf16.fault, decoded.storage));
      return false;
    }
    decoded.text = decoded.storage;
    if (decoded.text.starts_with(kUtf8Mark)) decoded.text.remove_prefix(kUtf8Mark.size());
    decoded.characters = true;
    return true;
  }
  // NULs are valid UTF-8, and would make a list of them: UTF-16 without its
  // mark is named as such, never taken for an 8-bit text.
  if (encoding == TextEncoding::kUtf8) {
    if (std::optional<bool> order = Utf16ByteOrderByNuls(input)) {
      ImportMessage message = Utf16WithoutMark(*order, "the input");
      message.text += ": import it with " + message.options[0];
      builder.Tell(std::move(message));
      return false;
    }
  }
  if (input.starts_with(kUtf8Mark)) {
    input.remove_prefix(kUtf8Mark.size());
    if (encoding != TextEncoding::kUtf8) {
      builder.TellWarning(ImportKind::kByteOrderMark, {1, 1},
                          std::string("the input begins with a UTF-8 byte order mark, which is no "
                               "text of a list read as ") +
                              Described(encoding) + ": it is left out");
    }
  }
  if (encoding != TextEncoding::kUtf8 && encoding != TextEncoding::kCp437) {
    return ReadSingleBytes(input, encoding, builder, decoded);
  }
  decoded.text = input;
  if (encoding == TextEncoding::kCp437) {
    decoded.cp437 = true;
  } else {
    builder.HintAtEncodingOf(decoded.text);
  }
  return true;
}

// Where the first end mark of `input` stands, a Ctrl-Z (in UTF-16, by its
// byte order mark or as `encoding` asks, a unit of one), and the bytes it
// takes; the input's size for none.
std::pair<std::size_t, std::size_t> EndMarkOf(std::string_view input, TextEncoding encoding) {
  std::optional<bool> big_endian = Utf16ByteOrder(input);
  std::size_t first = big_endian ? 2 : 0;
  if (!big_endian && (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be)) {
    big_endian = encoding == TextEncoding::kUtf16Be;
  }
  if (big_endian) {
    for (std::size_t i = first; i + 1 < input.size(); i += 2) {
      char high = input[*big_endian ? i : i + 1], low = input[*big_endian ? i + 1 : i];
      if (high == 0 && low == static_cast<char>(kEndMark)) return {i, 2};
    }
    return {input.size(), 0};
  }
  return {std::min(input.find(static_cast<char>(kEndMark)), input.size()), 1};
}

}  // namespace

bool DecodeText(std::string_view input, TextEncoding encoding, ListBuilder& builder,
                DecodedText& decoded) {
  // The first Ctrl-Z ends the list for the converter, which never reads a
  // byte behind it. Ctrl-Zs and NULs alone there are the end mark's
  // padding, to the end of a block; anything else is told of and left out.
  auto [mark, mark_size] = EndMarkOf(input, encoding);
  std::string_view behind = input.substr(std::min(mark + mark_size, input.size()));
  bool padding = behind.find_first_not_of(std::string_view("\0\x1a", 2)) == behind.npos;
  if (!ReadEncoded(input.substr(0, mark), encoding, builder, decoded)) return false;
  if (!padding) {
    ImportMessage message;
    message.kind = ImportKind::kAfterEndMark;
    message.at = PositionIn(decoded.text, decoded.text.size(), !decoded.characters);
    message.text = "a Ctrl-Z ends the list here, as the converter reads it: the " +
                   std::to_string(behind.size()) + " bytes behind it, which the converter "
                   "never reads, are left out";
    builder.Tell(std::move(message));
  }
  return true;
}

JsonText DecodeJsonText(std::string_view input) {
  JsonText json;
  if (!Utf16ByteOrder(input)) {
    if (std::optional<bool> order = Utf16ByteOrderByNuls(input)) {
      json.fault = Utf16WithoutMark(*order, "the JSON");
      json.fault->text += ": save it as UTF-8, or as UTF-16 with its mark";
      json.fault->options.clear();
      json.text = input.substr(0, 0);
      return json;
    }
  }
  if (std::optional<bool> big_endian = Utf16ByteOrder(input)) {
    Utf16Text utf16 = DecodeUtf16(input.substr(2), *big_endian);
    json.storage = std::move(utf16.utf8);
    if (utf16.fault) json.fault = Utf16Fault(input.substr(2), *utf16.fault, json.storage);
    json.text = json.storage;
    json.characters = true;
  } else {
    json.text = input;
  }
  if (json.text.starts_with(kUtf8Mark)) json.text.remove_prefix(kUtf8Mark.size());
  // One mark is left out; the JSON library would leave out a second one
  // too, which is no JSON but a character in front of it.
  if (!json.fault && json.text.starts_with(kUtf8Mark)) {
    ImportMessage message;
    message.error = true;
    message.kind = ImportKind::kNotJson;
    message.text = "a second byte order mark, which is no JSON";
    json.fault = std::move(message);
  }
  return json;
}
