/*
 * Turns bytes into characters, ASCII without a lookup.
 */
#include "charset/cp850.h"

#include "charset/tables.h"

char32_t Cp850ToUnicode(std::uint8_t byte) {
  // Byte 0x9B reads entry 0x1B.
  return byte < 0x80 ? byte : kCp850UpperHalf[byte - 0x80];
}
