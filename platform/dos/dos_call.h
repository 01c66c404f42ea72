// MS-DOS's own services, through INT 21h, for the DOS platform layer alone.
// Memory outside the program's 64 KiB segment is named by its segment
// number and reached only through the copies below, never through a C++
// pointer: a pointer reaches the program's own segment and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os.h"

namespace platform::dos {

// The registers of a call.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  std::uint16_t es = 0;  // 0: the program's own segment
  std::uint16_t ds = 0;  // 0: the program's own segment; not with `es`
  bool carry = false;    // set by DOS when the call failed; ax is the error
};

// Calls DOS with `r`, through the call that UseDosCall put in place (INT
// 21h itself unless a test has put a double there), and leaves in `r`
// what DOS returned.
void CallDos(Registers& r);

// INT 21h itself.
void Int21(Registers& r);

extern "C" {
// Where the program's stack stood at the last call of DOS, and the address
// the program goes on from after it: a critical-error handler that gives
// up on the call sets SS to the program's segment, the carry and the error
// in AX, and jumps there, which returns from the call as if DOS had failed
// it. A piece of code that raises an interrupt that may end so (the tests'
// double of DOS) notes both first, as the call of DOS does.
extern std::uint32_t bbslist_dos_stack;
extern std::uint16_t bbslist_dos_resume;
}

// The instructions around such an interrupt in inline assembly: DS, ES and
// EBP kept on the stack, the stack and the place behind the interrupt
// noted before it, and after it the stack pointer taken back whole from
// the note and the registers from the stack. The carry flag comes through
// from the interrupt or from the handler that gave up.
#define BBSLIST_BEFORE_NOTED_INTERRUPT \
  "pushw %%ds\n\t"                     \
  "pushw %%es\n\t"                     \
  "pushl %%ebp\n\t"                    \
  "movl %%esp, bbslist_dos_stack\n\t"  \
  "movw $1f, bbslist_dos_resume\n\t"
#define BBSLIST_AFTER_NOTED_INTERRUPT        \
  "1:\n\t"                                   \
  "movl %%cs:bbslist_dos_stack, %%esp\n\t"   \
  "popl %%ebp\n\t"                           \
  "popw %%es\n\t"                            \
  "popw %%ds"

// The error of the call that failed with `r`: DOS's error number or, for
// a call that a critical-error handler failed, the extended error (AH=59h)
// that says what it was.
OsError ErrorOf(const Registers& r);

using DosCall = void (*)(Registers& r);
// Puts `call` in the place of INT 21h for every call of the platform layer.
void UseDosCall(DosCall call);

// The offset in the program's segment of a near address, as DOS takes it.
inline std::uint16_t OffsetOf(const void* at) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(at));
}

// Copies `size` bytes from the program's segment to the start of the
// memory at `segment`.
void CopyToSegment(std::uint16_t segment, const void* from, std::size_t size);

// The function numbers of the calls the platform makes, in AH.
enum Function : std::uint8_t {
  kInputStatus = 0x0B,
  kSetVector = 0x25,
  kVersion = 0x30,
  kFreeSpace = 0x36,
  kCreate = 0x3C,
  kOpen = 0x3D,
  kClose = 0x3E,
  kRead = 0x3F,
  kWrite = 0x40,
  kDelete = 0x41,
  kSeek = 0x42,
  kIoctl = 0x44,
  kAllocate = 0x48,
  kFree = 0x49,
  kResize = 0x4A,
  kExit = 0x4C,
  kExtendedError = 0x59,
};

// The error DOS gives a call that a critical-error handler failed; the
// error that caused it is the extended error.
inline constexpr std::uint16_t kFailedOnCriticalError = 83;

}  // namespace platform::dos
