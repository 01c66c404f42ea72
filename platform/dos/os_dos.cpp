// The operating system on MS-DOS, through INT 21h. Names know no letter
// case there, so a name is opened as it is given; standard output is DOS's
// handle 1, so that `BBSLIST > FILE` works; and the exit code of a failure
// is DOS's own error number.
#include <cstdint>
#include <cstring>

#include "platform/blocks_one_by_one.h"
#include "platform/dos/dos_call.h"
#include "platform/os.h"

// The handlers that DOS calls for a keyboard break (INT 23h) and a
// critical error (INT 24h). A break ends the program at once with status
// 255, before anything of DOS's own decides it. A critical error fails the
// call that met it, which then reports the error, rather than asking
// "Abort, Retry, Fail?". Where DOS allows the call no failure (bit 3 of AH
// clear), an answer of Abort would be DOS's to carry out, and MS-DOS 4.0
// ends the program with status 0 then, as if it had done its work, while
// FreeDOS stops: the handler gives up on the call itself instead, and the
// program goes on from where it called DOS, with the call failed with the
// error's own DOS number, 19 plus the critical error's code in DI. DOS is
// sound again at its next call above 0Ch, which the report of the failure
// makes.
extern "C" void bbslist_on_break();
extern "C" void bbslist_on_critical_error();
asm(".text\n"
    ".globl bbslist_on_break\n"
    "bbslist_on_break:\n"
    "  movw $0x4cff, %ax\n"
    "  int $0x21\n"
    ".globl bbslist_on_critical_error\n"
    "bbslist_on_critical_error:\n"
    "  testb $0x08, %ah\n"
    "  jz 1f\n"
    "  movb $3, %al\n"  // fail the call
    "  iretw\n"
    "1:\n"
    "  movw %di, %ax\n"
    "  movb $0, %ah\n"
    "  addw $19, %ax\n"
    "  movw %cs, %bx\n"
    "  cli\n"
    "  movw %bx, %ss\n"
    "  movl %cs:bbslist_dos_stack, %esp\n"
    "  sti\n"
    "  stc\n"
    "  jmpw *%cs:bbslist_dos_resume\n");

namespace platform {
namespace {

using dos::CallDos;
using dos::OffsetOf;
using dos::Registers;

constexpr std::uint16_t kStandardOutput = 1;
constexpr std::uint16_t kStandardError = 2;
// The most one call moves: DOS counts in 16 bits.
constexpr std::size_t kMostPerCall = 0xFE00;

std::uint16_t Function(dos::Function function, std::uint8_t low = 0) {
  return static_cast<std::uint16_t>(function << 8 | low);
}

// The error of a failed call: what DOS returned, or for a call that met a
// critical error, the extended error that says what it was.
using dos::ErrorOf;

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

// The call `function` on `file` alone, which tells nothing but whether it
// failed.
[[gnu::noinline]] OsError OnFile(dos::Function function, FileHandle file) {
  Registers r;
  r.ax = Function(function);
  r.bx = static_cast<std::uint16_t>(file);
  CallDos(r);
  return r.carry ? ErrorOf(r) : OsError{};
}

// Moves the place of `file` to its start (0) or its end (2).
Registers Seek(FileHandle file, std::uint8_t from) {
  Registers r;
  r.ax = Function(dos::kSeek, from);
  r.bx = static_cast<std::uint16_t>(file);
  CallDos(r);
  return r;
}

void SetVector(std::uint8_t vector, void (*handler)()) {
  Registers r;
  r.ax = Function(dos::kSetVector, vector);
  r.dx = OffsetOf(reinterpret_cast<const void*>(handler));
  CallDos(r);
}

// Whether the BIOS's keyboard buffer holds a key: its head and its tail,
// at 0040:001A and 0040:001C, differ. FS is the program's own to change.
bool BiosHoldsKey() {
  bool same;
  asm volatile(
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%fs\n\t"
      "movw %%fs:0x1a, %%ax\n\t"
      "cmpw %%fs:0x1c, %%ax"
      : "=@ccz"(same)
      :
      : "eax", "memory");
  return !same;
}

class DosOs final : public Os {
 public:
  OpenResult OpenForReading(const char* name) override {
    return CallWithName(dos::kOpen, 0x00, 0, name);  // read only
  }

  OpenResult OpenForRewriting(const char* name) override {
    made_ = nullptr;
    OpenResult opened = CallWithName(dos::kOpen, 0x01, 0, name);  // write only
    if (opened.error.code == 2) {  // none there: made, with ordinary attributes
      opened = CallWithName(dos::kCreate, 0, 0, name);
      if (opened.error.ok()) made_ = name;
    }
    return opened;
  }

  // A write of no bytes cuts a file where it stands, at its start here.
  OsError Cut(FileHandle file) override { return OnFile(dos::kWrite, file); }

  void Abandon(FileHandle file) override {
    Close(file);
    if (made_ != nullptr) CallWithName(dos::kDelete, 0, 0, made_);
  }

  IoResult Read(FileHandle file, void* buffer, std::size_t size) override {
    return Move(dos::kRead, file, buffer, size);
  }

  IoResult WriteBlocks(FileHandle file, const Block* blocks, std::size_t count) override {
    return WriteBlocksOneByOne(blocks, count, [&](const void* data, std::size_t size) {
      return Move(dos::kWrite, file, data, size);
    });
  }

  OsError Close(FileHandle file) override { return OnFile(dos::kClose, file); }

  bool IsTerminal(StandardStream) override { return false; }

  // Every character device but NUL shows or prints what it is given and
  // acts on the controls: the console (under ANSI.SYS on escape sequences
  // too), a serial line that CTTY made the console, a printer. DOS's IOCTL
  // tells a device (bit 7) and the null device (bit 2).
  Device DeviceOn(StandardStream stream) override {
    Registers r;
    r.ax = Function(dos::kIoctl, 0x00);
    r.bx = static_cast<std::uint16_t>(stream);
    CallDos(r);
    if (r.carry || (r.dx & 0x84) != 0x80) return Device::kNone;
    return Device::kControls;
  }

  std::uint32_t RoomFor(FileHandle file) override {
    Registers r;
    r.ax = Function(dos::kFreeSpace, 0x00);
    r.dx = 0;  // the default drive, the file's own
    CallDos(r);
    if (r.ax == 0xFFFF) return kUnknownRoom;
    std::uint32_t cluster = static_cast<std::uint32_t>(r.ax) * r.cx;
    std::uint32_t room = cluster * r.bx;
    // The file gives back its clusters when it is cut: its size is where
    // its end lies, and its place goes back to its start.
    Registers end = Seek(file, 2);
    std::uint32_t size = end.carry ? 0 : static_cast<std::uint32_t>(end.dx) << 16 | end.ax;
    Seek(file, 0);
    if (cluster > 0) room += (size / cluster + (size % cluster != 0)) * cluster;
    return room < kUnknownRoom ? room : kUnknownRoom - 1;
  }

  // DOS looks for Ctrl-C or Ctrl-Break at a call of character input and
  // output, such as this question of whether a key waits, and then calls
  // the program's break handler. The question costs as much as hundreds of
  // instructions, so it is asked when the BIOS holds a key, which Ctrl-C
  // and Ctrl-Break typed on the keyboard put there, and every 16th time
  // for a console that is not the keyboard (CTTY).
  void PollBreak() override {
    if (polls_++ % 16 != 0 && !BiosHoldsKey()) return;
    Registers r;
    r.ax = Function(dos::kInputStatus);
    CallDos(r);
  }

  IoResult WriteStdout(const void* data, std::size_t size) override {
    return Move(dos::kWrite, kStandardOutput, data, size);
  }

  IoResult WriteStderr(const void* data, std::size_t size) override {
    return Move(dos::kWrite, kStandardError, data, size);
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
    // A run that failed may leave a file open. DOS closes it too as the
    // program ends, but under the caller's critical-error handler again,
    // which asks "Abort, Retry, Fail?" of a disk that fails (MS-DOS 4.0
    // does so for a write-protected one): closed here, under the program's.
    if (status != 0) {
      for (FileHandle file = 5; file < 20; ++file) OnFile(dos::kClose, file);
    }
    Registers r;
    r.ax = Function(dos::kExit, static_cast<std::uint8_t>(status));
    CallDos(r);
    for (;;) {
    }
  }

 private:
  const char* made_ = nullptr;  // the file the last OpenForRewriting made
  unsigned polls_ = 0;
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
