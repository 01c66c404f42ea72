// INT 21h and the copies across segments, in the few instructions that
// clang's 16-bit mode cannot say in C++. The compiler takes DS, ES and SS
// to be the program's own segment: each piece below gives back any segment
// register it changes before it ends.
#include "platform/dos/dos_call.h"

namespace platform::dos {
namespace {

DosCall current_call = Int21;

}  // namespace

void CallDos(Registers& r) { current_call(r); }

void UseDosCall(DosCall call) { current_call = call != nullptr ? call : Int21; }

void Int21(Registers& r) {
  std::uint16_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx, si = r.si, di = r.di;
  bool carry;
  if (r.ds != 0) {
    // A write straight from memory outside the segment takes it in DS:DX.
    std::uint16_t ds = r.ds;
    asm volatile(
        "pushw %%ds\n\t"
        "movw %[ds], %%ds\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(carry)
        : [ds] "r"(ds)
        : "memory");
  } else if (r.es != 0) {
    // The calls on memory blocks take the block's segment in ES.
    std::uint16_t es = r.es;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[es], %%es\n\t"
        "int $0x21\n\t"
        "popw %%es"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(carry)
        : [es] "r"(es)
        : "memory");
  } else {
    // The extended error (AH=59h) changes DS, ES, BP, SI and DI.
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di), "=@ccc"(carry)
        :
        : "memory");
  }
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.si = si;
  r.di = di;
  r.carry = carry;
}

OsError ErrorOf(const Registers& r) {
  if (r.ax != kFailedOnCriticalError) return OsError{r.ax};
  Registers extended;
  extended.ax = kExtendedError << 8;
  CallDos(extended);
  return OsError{extended.ax};
}

void CopyToSegment(std::uint16_t segment, const void* from, std::size_t size) {
  std::uint16_t dwords = static_cast<std::uint16_t>(size / 4);
  std::uint16_t bytes = static_cast<std::uint16_t>(size % 4);
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "xorw %%di, %%di\n\t"
      "cld\n\t"
      "rep movsl\n\t"
      "movw %[bytes], %%cx\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+S"(from), "+c"(dwords)
      : [segment] "r"(segment), [bytes] "r"(bytes)
      : "di", "memory");
}

void CopyFromSegment(void* to, std::uint16_t segment, std::size_t size) {
  std::uint16_t dwords = static_cast<std::uint16_t>(size / 4);
  std::uint16_t bytes = static_cast<std::uint16_t>(size % 4);
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[segment], %%ds\n\t"
      "xorw %%si, %%si\n\t"
      "cld\n\t"
      "rep movsl\n\t"
      "movw %[bytes], %%cx\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+D"(to), "+c"(dwords)
      : [segment] "r"(segment), [bytes] "r"(bytes)
      : "si", "memory");
}

}  // namespace platform::dos
