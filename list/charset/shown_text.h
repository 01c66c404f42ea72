// Text from the input made safe to show a person on a terminal: what could
// move the cursor, retitle a window, clear the screen or turn the text
// around is shown as an escape instead, and a long text is cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether `code` is a character that a terminal may act on instead of
// showing: the controls C0, DEL and C1, and the bidirectional controls
// U+202A to U+202E and U+2066 to U+2069.
bool IsUnsafeToShow(char32_t code);

// `code` as it is safe to show: itself, or for an unsafe character an
// escape such as \x1b or \u202e.
std::string ShownCharacter(char32_t code);

// `text`, UTF-8 or not, as it is safe to show: each unsafe character as
// its escape, each byte that is not UTF-8 as \xNN, and beyond `most`
// characters cut, with "... (N bytes)" telling its whole length.
std::string ShownText(std::string_view text, std::size_t most = 80);
