/*
 * Maps the spellings of an encoding's name to a TextEncoding, and a TextEncoding back to one fixed
 * spelling. A given name is first folded to lower-case letters and digits, and that key is
 * compared whole with the table, so each spelling needs a row of its own there. The fixed
 * spellings fold to keys of the table too, so a name given out can be read back.
 */
#include "companions/encoding_names.h"

#include <cctype>
#include <string>

namespace {

// The lookup folds the name it is given, not the rows: a row with a capital or a hyphen would
// never match.
struct Alias {
  const char* name;  // lower case, letters and digits alone
  TextEncoding encoding;
};

// Every name that Python's codecs and glibc's iconv give these encodings,
// with what separates their parts left out.
constexpr Alias kAliases[] = {
    {"utf8", TextEncoding::kUtf8},
    {"u8", TextEncoding::kUtf8},
    {"utf", TextEncoding::kUtf8},
    {"cp65001", TextEncoding::kUtf8},
    {"utf8sig", TextEncoding::kUtf8},  // a byte order mark is left out in any case
    {"utf8ucs2", TextEncoding::kUtf8},
    {"utf8ucs4", TextEncoding::kUtf8},
    {"cp437", TextEncoding::kCp437},
    {"437", TextEncoding::kCp437},
    {"ibm437", TextEncoding::kCp437},
    {"cspc8codepage437", TextEncoding::kCp437},
    {"cp850", TextEncoding::kCp850},
    {"850", TextEncoding::kCp850},
    {"ibm850", TextEncoding::kCp850},
    {"cspc850multilingual", TextEncoding::kCp850},
    {"windows1252", TextEncoding::kWindows1252},
    {"cp1252", TextEncoding::kWindows1252},
    {"1252", TextEncoding::kWindows1252},
    {"msansi", TextEncoding::kWindows1252},
    {"latin1", TextEncoding::kLatin1},
    {"latin", TextEncoding::kLatin1},
    {"l1", TextEncoding::kLatin1},
    {"iso88591", TextEncoding::kLatin1},
    {"iso8859", TextEncoding::kLatin1},
    {"88591", TextEncoding::kLatin1},
    {"8859", TextEncoding::kLatin1},
    {"iso885911987", TextEncoding::kLatin1},
    {"isoir100", TextEncoding::kLatin1},
    {"csisolatin1", TextEncoding::kLatin1},
    {"cp819", TextEncoding::kLatin1},
    {"ibm819", TextEncoding::kLatin1},
    {"utf16le", TextEncoding::kUtf16Le},
    {"unicodelittleunmarked", TextEncoding::kUtf16Le},
    {"utf16be", TextEncoding::kUtf16Be},
    {"unicodebigunmarked", TextEncoding::kUtf16Be},
};

}  // namespace

std::optional<TextEncoding> EncodingNamed(std::string_view name) {
  std::string key;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    // "ISO_8859-1:1987" becomes "iso885911987" here. The cast above is needed because isalnum is
    // undefined for a negative char.
    if (std::isalnum(byte)) {
      key += static_cast<char>(std::tolower(byte));
    } else if (c != '-' && c != '_' && c != ' ' && c != '.' && c != ':') {
      // A character that is neither kept nor a separator refuses the whole name, so "utf/8" is not
      // taken for utf8.
      return std::nullopt;
    }
  }
  for (const Alias& alias : kAliases) {
    if (key == alias.name) return alias.encoding;
  }
  // An empty name, or one of separators alone, leaves an empty key, which equals no row.
  return std::nullopt;
}

std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8: return "utf-8";
    case TextEncoding::kCp437: return "cp437";
    case TextEncoding::kCp850: return "cp850";
    case TextEncoding::kWindows1252: return "windows-1252";
    case TextEncoding::kLatin1: return "latin-1";
    case TextEncoding::kUtf16Le: return "utf-16le";
    case TextEncoding::kUtf16Be: return "utf-16be";
  }
  return "";
}
