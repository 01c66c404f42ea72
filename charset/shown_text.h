// Text from the input made safe to show a person on a terminal: what could
// move the cursor, retitle a window, clear the screen or turn the text
// around is shown as an escape instead, and a long text is cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether `code` is a character that a terminal may act on instead of
// showing: the controls C0, DEL and C1, the bidirectional controls
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and the line
// and paragraph separators U+2028 and U+2029.
bool IsUnsafeToShow(char32_t code);

// `code` as it is safe to show: itself, or for an unsafe character an
// escape such as \x1b or \u202e.
std::string ShownCharacter(char32_t code);

// The escape of `code`, whatever it is: \x1b for ASCII, \u202e beyond.
std::string EscapedCharacter(char32_t code);
// The escape of a byte that is not UTF-8: \xc3.
std::string EscapedByte(std::uint8_t byte);

// `code` shown for a person: the character and its number, as "ü (U+00FC)",
// the character as an escape where a terminal would act on it.
std::string DescribeCharacter(char32_t code);

// `text`, UTF-8 or not, as it is safe to show: each unsafe character as
// its escape, each byte that is not UTF-8 as \xNN, and beyond `most`
// characters cut, with "... (N bytes)" telling its whole length.
std::string ShownText(std::string_view text, std::size_t most = 80);

// A file's name or path shown as ShownText shows a text, but beyond `most`
// characters shortened in its middle, "...(N bytes)..." in place of what is
// left out, so that the end, the file's own name, stays in view.
std::string ShownName(std::string_view name, std::size_t most = 80);
