// DOSCOPY.COM, a floor for the MS-DOS program: copies a file to another, as
// COPY does, in reads and writes of 32 KiB through INT 21h, and nothing
// else. The least a DOS program pays to move the bytes of a record file.
//
// usage: DOSCOPY FROM TO
#include <cstddef>
#include <cstdint>

#include "platform/dos/dos_call.h"

namespace {

using platform::dos::CallDos;
using platform::dos::OffsetOf;
using platform::dos::Registers;

std::uint8_t buffer[32 * 1024];
char from[64];
char to[64];

std::size_t Word(const char* tail, std::size_t length, std::size_t at, char* out) {
  while (at < length && tail[at] == ' ') ++at;
  std::size_t n = 0;
  while (at < length && tail[at] != ' ' && tail[at] != '\r' && n + 1 < 64) out[n++] = tail[at++];
  out[n] = '\0';
  return at;
}

std::uint16_t Open(std::uint16_t ax, const char* name) {
  Registers r;
  r.ax = ax;
  r.dx = OffsetOf(name);
  CallDos(r);
  return r.carry ? 0xFFFF : r.ax;
}

}  // namespace

int main() {
  const auto* tail = reinterpret_cast<const char*>(0x81);
  std::size_t length = *reinterpret_cast<const std::uint8_t*>(0x80);
  Word(tail, length, Word(tail, length, 0, from), to);
  std::uint16_t in = Open(0x3D00, from);
  std::uint16_t out = Open(0x3C00, to);
  if (in == 0xFFFF || out == 0xFFFF) return 1;
  for (;;) {
    Registers r;
    r.ax = 0x3F00;
    r.bx = in;
    r.cx = sizeof buffer;
    r.dx = OffsetOf(buffer);
    CallDos(r);
    if (r.carry || r.ax == 0) break;
    std::uint16_t got = r.ax;
    r = {};
    r.ax = 0x4000;
    r.bx = out;
    r.cx = got;
    r.dx = OffsetOf(buffer);
    CallDos(r);
  }
  const std::uint16_t files[] = {in, out};
  for (std::uint16_t file : files) {
    Registers r;
    r.ax = 0x3E00;
    r.bx = file;
    CallDos(r);
  }
  return 0;
}
