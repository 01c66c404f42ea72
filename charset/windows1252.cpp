/*
 * Maps a byte through the table, where 0 marks one without a character.
 */
#include "charset/windows1252.h"

#include "charset/tables.h"

std::optional<char32_t> Windows1252ToUnicode(std::uint8_t byte) {
  if (byte < 0x80) return byte;
  char32_t code = kWindows1252UpperHalf[byte - 0x80];
  if (code == 0) return std::nullopt;
  return code;
}
