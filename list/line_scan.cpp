#include "list/line_scan.h"

#include <cstring>

// The library's memchr is already vectorised for the machine it runs on. A
// single pass looking for both bytes at once was tried and was no faster:
// over a long line the scan waits on memory, not on comparisons.
const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to) {
  if (from == to) return to;
  auto* cr = static_cast<const std::uint8_t*>(std::memchr(from, kCr, to - from));
  if (cr != nullptr) to = cr;
  if (from == to) return to;
  auto* mark = static_cast<const std::uint8_t*>(std::memchr(from, kEndMark, to - from));
  return mark != nullptr ? mark : to;
}
