// BBSFAULT.COM: the converter with a double in the place of INT 21h, for
// what DOSBox cannot make happen: the double makes chosen calls fail as MS-DOS
// would make them fail, and passes every other call on to DOS.
//
// usage: BBSFAULT FAULT ...   where a FAULT is FUNCTION:NTH:WHAT, FUNCTION
// the call's number in AH in hexadecimal, NTH which of those calls from 1,
// and WHAT one of
//   N        the call fails with DOS error N (decimal)
//   CN       a critical error: the double calls the program's own INT 24h
//            handler as DOS would, with the code N - 19 in DI and Fail
//            allowed, and when the handler fails the call, returns error 83
//            and then N as the extended error (AH=59h)
//   AN       the same critical error where DOS allows no Fail: an answer of
//            Abort ends the program through INT 23h, as DOS ends it
//   B        a keyboard break: the double calls the program's INT 23h
//            handler as DOS does when it sees Ctrl-C during a call
#include <cstddef>
#include <cstdint>

#include "convert/driver.h"
#include "platform/dos/dos_call.h"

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
// writing in drive A:, with retry and ignore allowed and fail as given;
// returns its answer.
std::uint8_t AskCriticalErrorHandler(std::uint16_t extended_error, bool fail_allowed) {
  std::uint16_t ax = fail_allowed ? 0x3900 : 0x3100;
  std::uint16_t code = static_cast<std::uint16_t>(extended_error - 19);
  asm volatile("pushl %%ebp\n\tint $0x24\n\tpopl %%ebp"
               : "+a"(ax)
               : "D"(code)
               : "memory", "cc");
  return static_cast<std::uint8_t>(ax);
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
        std::uint8_t answer =
            AskCriticalErrorHandler(fault.code, fault.kind == Kind::kCritical);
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
  RunConversion();
}
