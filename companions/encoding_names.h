// The names an encoding goes by, as iconv, Python and editors spell them:
// "UTF8", "utf_8", "IBM850", "cp1252", "ISO-8859-1" and the like.
#pragma once

#include <optional>
#include <string_view>

#include "companions/import_types.h"

// The encoding that `name` stands for, in any letter case and with or
// without its hyphens, underscores, spaces, dots and colons; nothing for
// a name of no encoding the import reads.
std::optional<TextEncoding> EncodingNamed(std::string_view name);

// The names the import's words give each encoding: "utf-8", "cp437",
// "cp850", "windows-1252", "latin-1", "utf-16le" and "utf-16be".
std::string_view EncodingName(TextEncoding encoding);
