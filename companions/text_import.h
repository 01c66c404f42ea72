// The import of text: one line of input a line of the list, eight lines an
// entry, or a paragraph an entry, in any of the encodings and line ends
// that people's editors save. The list made is in code page 437 with CR LF
// line ends, so that the converter reads it as meant.
#pragma once

#include <string_view>

#include "companions/import_types.h"

// Imports text, one line of input per list line, with LF, CR LF or CR line
// ends (CRs doubled in front of an LF count as one), an optional byte order
// mark, and Ctrl-Z from the first one on, with nothing behind, as the end
// mark and its padding. Text is brought to Unicode's composed form first.
ImportResult ImportText(std::string_view input, const TextImport& how = {});
