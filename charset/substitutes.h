// The nearest text that code page 437 has a form for, for a character it
// has none for: a letter without its accent, a plain quote for a
// typographic one. Derived from Unicode's data when the program is built.
#pragma once

#include <optional>
#include <string_view>

// The UTF-8 text to put in the place of `code`, or nothing when it has no
// substitute (or needs none).
std::optional<std::string_view> SubstituteFor(char32_t code);

// For a glyph that an MS-DOS screen shows for a control byte (• for 07h), a
// printable text that looks like it (∙), or nothing.
std::optional<std::string_view> GlyphSubstituteFor(char32_t code);
