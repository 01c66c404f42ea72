// Unicode's composed form (NFC), which text is brought to before it is
// mapped to code page 437: a letter followed by its accent as a character
// of its own, as macOS and some phones write it, becomes the one accented
// letter that code page 437 may have. Made from the build's Unicode data.
#pragma once

#include <cstddef>
#include <vector>

// A character of a text and the byte of the text it came from.
struct PlacedCharacter {
  char32_t code;
  std::size_t from;
};

// Whether composing may change `code`, or join it to the character before
// it. A text without any such character is composed already, and one that
// begins with a character that is not such a character can be composed
// apart from what comes before it.
bool MayChangeWhenComposed(char32_t code);

// Brings `text` to the composed form. A character composed of several
// takes the place of the first of them.
void Compose(std::vector<PlacedCharacter>& text);
