// Substitutes of the user's own, for bbslist-import --substitute-file: a
// JSON object whose keys are characters and whose values the text each
// becomes, such as {"€": "Euro", "Ø": "OE"}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "companions/list_builder.h"

// The substitutes `json` gives, in UTF-8 or in UTF-16 with a byte order
// mark, `source` being the name messages give the file. Each key is one
// character once composed; each value a string whose characters code page
// 437 has, none of them a CR, an LF or a Ctrl-Z, which a line cannot hold.
// A key given twice, a key of several characters and a value that is no
// such string are errors; a key that code page 437 has already is a
// warning, since its substitute is never used. On an error, nothing, and
// `builder` holds the error at its place.
std::optional<OwnSubstitutes> ReadSubstitutes(std::string_view json, std::string source,
                                              ListBuilder& builder);
