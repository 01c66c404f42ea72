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

// The segments the call takes in DS and ES, read by the call's code from
// the code segment, since DS is the call's to change.
extern "C" {
std::uint16_t bbslist_call_ds, bbslist_call_es;
std::uint32_t bbslist_dos_stack;
std::uint16_t bbslist_dos_resume;
}

// The call of DOS, in one piece of code: it keeps its registers on the
// stack, notes where the stack stands and where the program goes on, and
// takes the stack pointer back from that note when DOS returns, whole, so
// that neither DOS nor a monitor that reflects the call to it can leave
// ESP's upper half changed behind it, and a critical-error handler that
// gives up on the call can go on there (DOS changes DS, ES, BP, SI and DI
// for the extended error, AH=59h, and the handler leaves every register
// but AX its own).
[[gnu::noinline]] void Int21(Registers& r) {
  std::uint16_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx, si = r.si, di = r.di;
  std::uint16_t own;
  asm("movw %%ds, %0" : "=r"(own));
  bbslist_call_ds = r.ds != 0 ? r.ds : own;
  bbslist_call_es = r.es != 0 ? r.es : own;
  bool carry;
  asm volatile(
      BBSLIST_BEFORE_NOTED_INTERRUPT
      "movw bbslist_call_es, %%es\n\t"
      "movw bbslist_call_ds, %%ds\n\t"
      "int $0x21\n"
      BBSLIST_AFTER_NOTED_INTERRUPT
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di), "=@ccc"(carry)
      :
      : "memory");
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

}  // namespace platform::dos
