// An import's input as the text it holds: UTF-8, UTF-16 decoded, code page
// 437 taken as it is, or another single-byte encoding decoded; byte order
// marks left out, and what lies behind the first Ctrl-Z, which the
// converter never reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "companions/import_message.h"
#include "companions/import_types.h"

class ListBuilder;

// The text of an input in the encoding it is read in: UTF-8, or code page
// 437 taken as it is.
struct DecodedText {
  std::string storage;      // the text, when it had to be decoded
  std::string_view text;
  bool cp437 = false;       // bytes of code page 437, taken as they are
  bool characters = false;  // columns count characters, not bytes
};

// Reads `input` into `decoded` in `encoding`, or as UTF-16 when it begins
// with that byte order mark, a UTF-8 byte order mark left out, and so is
// everything from the first Ctrl-Z on, which the converter never reads
// (with a warning when it is more than Ctrl-Zs and NULs, the padding of a
// block); reports what cannot be read to `builder`, and then returns false.
// `decoded.text` may point into `decoded.storage`, which is why the caller
// keeps the one object.
bool DecodeText(std::string_view input, TextEncoding encoding, ListBuilder& builder,
                DecodedText& decoded);

// JSON input as UTF-8: UTF-16 with a byte order mark decoded, a UTF-8 byte
// order mark left out. Positions in decoded UTF-16 count characters.
struct JsonText {
  std::string storage;  // the decoded text, when it had to be decoded
  std::string_view text;
  bool characters = false;  // columns count characters, not bytes
  // Where UTF-16 could not be decoded: its place, and why.
  std::optional<ImportMessage> fault;
};
JsonText DecodeJsonText(std::string_view input);
