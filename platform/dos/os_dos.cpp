// The operating system on MS-DOS, through INT 21h. Names know no letter
// case there, so a name is opened as it is given; standard output is DOS's
// handle 1, so that `BBSLIST > FILE` works; and the exit code of a failure
// is DOS's own error number.
#include <cstdint>

#include "platform/dos/dos_call.h"
#include "platform/os.h"

// The handlers that DOS calls for a keyboard break (INT 23h) and a
// critical error (INT 24h). A break ends the program at once with status
// 255, before anything of DOS's own decides it. A critical error fails the
// call that met it, which then reports the error, rather than asking
// "Abort, Retry, Fail?"; where DOS allows no failure it ends the program.
extern "C" void bbslist_on_break();
extern "C" void bbslist_on_critical_error();
asm(".text\n"
    ".globl bbslist_on_break\n"
    "bbslist_on_break:\n"
    "  movw $0x4cff, %ax\n"
    "  int $0x21\n"
    ".globl bbslist_on_critical_error\n"
    "bbslist_on_critical_error:\n"
    "  movb $3, %al\n"
    "  iret\n");

namespace platform {
namespace {

using dos::CallDos;
using dos::OffsetOf;
using dos::Registers;

constexpr std::uint16_t kStandardOutput = 1;
// The most one call moves: DOS counts in 16 bits.
constexpr std::size_t kMostPerCall = 0xFE00;

std::uint16_t Function(dos::Function function, std::uint8_t low = 0) {
  return static_cast<std::uint16_t>(function << 8 | low);
}

// The error of a failed call: what DOS returned, or for a call that met a
// critical error, the extended error that says what it was.
OsError ErrorOf(const Registers& r) {
  if (r.ax != dos::kFailedOnCriticalError) return OsError{r.ax};
  Registers extended;
  extended.ax = Function(dos::kExtendedError);
  CallDos(extended);
  return OsError{extended.ax};
}

OpenResult Opened(const Registers& r) {
  if (r.carry) return {kNoFile, ErrorOf(r)};
  return {r.ax, {}};
}

OpenResult CallWithName(dos::Function function, std::uint8_t low, std::uint16_t cx,
                        const char* name) {
  Registers r;
  r.ax = Function(function, low);
  r.cx = cx;
  r.dx = OffsetOf(name);
  CallDos(r);
  return Opened(r);
}

IoResult Move(dos::Function function, FileHandle file, const void* data, std::size_t size) {
  // A write of no bytes would cut the file short where it stands.
  if (size == 0) return {0, {}};
  Registers r;
  r.ax = Function(function);
  r.bx = static_cast<std::uint16_t>(file);
  r.cx = static_cast<std::uint16_t>(size < kMostPerCall ? size : kMostPerCall);
  r.dx = OffsetOf(data);
  CallDos(r);
  if (r.carry) return {0, ErrorOf(r)};
  return {r.ax, {}};
}

void SetVector(std::uint8_t vector, void (*handler)()) {
  Registers r;
  r.ax = Function(dos::kSetVector, vector);
  r.dx = OffsetOf(reinterpret_cast<const void*>(handler));
  CallDos(r);
}

class DosOs final : public Os {
 public:
  OpenResult OpenForReading(const char* name) override {
    return CallWithName(dos::kOpen, 0x00, 0, name);  // read only
  }

  OpenResult CreateForWriting(const char* name) override {
    return CallWithName(dos::kCreate, 0, 0, name);  // ordinary attributes
  }

  IoResult Read(FileHandle file, void* buffer, std::size_t size) override {
    return Move(dos::kRead, file, buffer, size);
  }

  IoResult WriteBlocks(FileHandle file, const Block* blocks, std::size_t count) override {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
      IoResult put = Move(dos::kWrite, file, blocks[i].data, blocks[i].size);
      if (!put.error.ok()) return total > 0 ? IoResult{total, {}} : put;
      total += put.bytes;
      if (put.bytes < blocks[i].size) break;
    }
    return {total, {}};
  }

  OsError Close(FileHandle file) override {
    Registers r;
    r.ax = Function(dos::kClose);
    r.bx = static_cast<std::uint16_t>(file);
    CallDos(r);
    return r.carry ? ErrorOf(r) : OsError{};
  }

  bool IsTerminal(StandardStream) override { return false; }

  IoResult WriteStdout(const void* data, std::size_t size) override {
    return Move(dos::kWrite, kStandardOutput, data, size);
  }

  // The program's one segment has no heap: the entries live in DOS memory
  // blocks of their own, through the entry store.
  void* Allocate(std::size_t) override { return nullptr; }
  void Release(void*) override {}

  void CatchBreak() override {
    SetVector(0x23, bbslist_on_break);
    SetVector(0x24, bbslist_on_critical_error);
  }

  [[noreturn]] void Exit(int status) override {
    Registers r;
    r.ax = Function(dos::kExit, static_cast<std::uint8_t>(status));
    CallDos(r);
    for (;;) {
    }
  }
};

}  // namespace

int ExitCodeFor(OsError error, Transfer transfer) {
  // DOS's own numbers, which the statuses of every build are made of.
  if (error.code > 0 && error.code < 256) return error.code;
  return transfer == Transfer::kRead ? 30 : 29;  // read or write fault
}

Os& NativeOs() {
  static DosOs os;
  return os;
}

}  // namespace platform
