// BBSFAULT.COM: the converter with a double in the place of INT 21h, for
// what DOSBox cannot make happen: the double makes chosen calls fail as MS-DOS
// would make them fail, and passes every other call on to DOS.
//
// usage: BBSFAULT [/N] FAULT ...   where a FAULT is FUNCTION:NTH:WHAT, FUNCTION
// the call's number in AH in hexadecimal, NTH which of those calls from 1,
// and WHAT one of
//   N        the call fails with DOS error N (decimal)
//   CN       a critical error: the double calls the program's own INT 24h
//            handler as DOS would, with the code N - 19 in DI and Fail
//            allowed, and when the handler fails the call, returns error 83
//            and then N as the extended error (AH=59h)
//   AN       the same critical error where DOS allows no Fail: a handler
//            that gives up on the call itself fails it as it goes on, and
//            an answer of Abort ends the program through INT 23h
//   B        a keyboard break: the double calls the program's INT 23h
//            handler as DOS does when it sees Ctrl-C during a call
// With /N, the program's INT 24h handler is told of the first critical
// error that DOS itself meets (a real write-protected disk, say) that DOS
// allows it no Fail, so that what the handler does then is done on real
// DOS; the critical errors after it, such as those of the files that the
// end of the run closes, come as DOS gives them.
#include <cstddef>
#include <cstdint>

#include "convert/conversion.h"
#include "platform/dos/dos_call.h"
#include "platform/os.h"

namespace {

using platform::dos::Registers;

enum class Kind : std::uint8_t { kError, kCritical, kCriticalWithoutFail, kBreak };

struct Fault {
  std::uint8_t function;
  unsigned nth;
  Kind kind;
  std::uint16_t code;
};

constexpr std::size_t kMostFaults = 8;
Fault faults[kMostFaults];
std::size_t fault_count = 0;
std::uint16_t calls[256];
std::uint16_t pending_extended_error = 0;
bool fail_not_allowed = false;

}  // namespace

// The program's own INT 24h handler, and the one put in its place under
// /N, which clears DOS's bit that allows Fail, the first time, before going
// on to it.
extern "C" {
std::uint16_t bbsfault_program_handler;
std::uint8_t bbsfault_fail_mask = 0xf7;
void bbsfault_no_fail();
}
asm(".text\n"
    "bbsfault_no_fail:\n"
    "  andb %cs:bbsfault_fail_mask, %ah\n"
    "  movb $0xff, %cs:bbsfault_fail_mask\n"
    "  jmpw *%cs:bbsfault_program_handler\n");

namespace {

unsigned HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return static_cast<unsigned>(c - 'a' + 10);
}

// Reads the faults from the command line in the program segment prefix.
void ReadFaults() {
  const auto* tail = reinterpret_cast<const char*>(0x81);
  std::size_t length = *reinterpret_cast<const std::uint8_t*>(0x80);
  std::size_t at = 0;
  if (length >= 3 && tail[1] == '/' && tail[2] == 'N') {
    fail_not_allowed = true;
    at = 3;
  }
  while (at < length && fault_count < kMostFaults) {
    while (at < length && tail[at] == ' ') ++at;
    if (at + 4 > length) break;
    Fault fault{};
    fault.function = static_cast<std::uint8_t>(HexDigit(tail[at]) << 4 | HexDigit(tail[at + 1]));
    at += 3;  // the two digits and the colon
    while (at < length && tail[at] >= '0' && tail[at] <= '9') {
      fault.nth = fault.nth * 10 + static_cast<unsigned>(tail[at++] - '0');
    }
    ++at;  // the colon
    if (at < length && tail[at] == 'B') {
      fault.kind = Kind::kBreak;
      ++at;
    } else if (at < length && tail[at] == 'C') {
      fault.kind = Kind::kCritical;
      ++at;
    } else if (at < length && tail[at] == 'A') {
      fault.kind = Kind::kCriticalWithoutFail;
      ++at;
    }
    while (at < length && tail[at] >= '0' && tail[at] <= '9') {
      fault.code = static_cast<std::uint16_t>(fault.code * 10 + (tail[at++] - '0'));
    }
    faults[fault_count++] = fault;
  }
}

// Calls the program's INT 24h handler as DOS does for a disk error while
// writing in drive A:, with retry and ignore allowed and fail as given, in
// the middle of the call, as DOS would; returns false with its answer in
// `ax`, or true when the handler gave up on the call, with the error it
// failed the call with in `ax`.
bool AskCriticalErrorHandler(std::uint16_t extended_error, bool fail_allowed, std::uint16_t& ax) {
  ax = fail_allowed ? 0x3900 : 0x3100;
  std::uint16_t code = static_cast<std::uint16_t>(extended_error - 19);
  bool gave_up;
  asm volatile(
      BBSLIST_BEFORE_NOTED_INTERRUPT
      "clc\n\t"
      "int $0x24\n"
      BBSLIST_AFTER_NOTED_INTERRUPT
      : "+a"(ax), "+D"(code), "=@ccc"(gave_up)
      :
      : "ebx", "ecx", "edx", "esi", "memory");
  return gave_up;
}

// DOS's answer to Abort: the program ends through its INT 23h handler.
void EndThroughBreakHandler() {
  asm volatile("pushl %%ebp\n\tint $0x23\n\tpopl %%ebp" : : : "eax", "memory", "cc");
}

void FaultyDos(Registers& r) {
  std::uint8_t function = static_cast<std::uint8_t>(r.ax >> 8);
  if (function == platform::dos::kExtendedError && pending_extended_error != 0) {
    r.ax = pending_extended_error;
    r.carry = false;
    pending_extended_error = 0;
    return;
  }
  if (function == platform::dos::kSetVector && (r.ax & 0xFF) == 0x24 && fail_not_allowed) {
    bbsfault_program_handler = r.dx;
    r.dx = platform::dos::OffsetOf(reinterpret_cast<const void*>(bbsfault_no_fail));
  }
  ++calls[function];
  for (std::size_t i = 0; i < fault_count; ++i) {
    const Fault& fault = faults[i];
    if (fault.function != function || fault.nth != calls[function]) continue;
    switch (fault.kind) {
      case Kind::kError:
        r.ax = fault.code;
        r.carry = true;
        return;
      case Kind::kCritical:
      case Kind::kCriticalWithoutFail: {
        std::uint16_t ax;
        if (AskCriticalErrorHandler(fault.code, fault.kind == Kind::kCritical, ax)) {
          r.ax = ax;
          r.carry = true;
          return;
        }
        std::uint8_t answer = static_cast<std::uint8_t>(ax);
        if (answer == 2) EndThroughBreakHandler();
        if (answer != 3) break;  // only a failure is sound
        r.ax = platform::dos::kFailedOnCriticalError;
        r.carry = true;
        pending_extended_error = fault.code;
        return;
      }
      case Kind::kBreak:
        EndThroughBreakHandler();
        break;
    }
  }
  platform::dos::Int21(r);
}

}  // namespace

int main() {
  ReadFaults();
  platform::dos::UseDosCall(FaultyDos);
  static Conversion run(platform::NativeOs());
  run.Run();
}
