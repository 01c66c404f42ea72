// TESTRUN.COM, the DOS tests' runner: runs a program as COMMAND.COM would
// and writes its exit status into a file, which a batch file cannot do
// with ERRORLEVEL alone. Before the run it can take every free file handle,
// which the program then inherits, and it can time the run by the BIOS
// clock.
//
// usage: TESTRUN STATUSFILE [/H] [/T:COUNT] PROGRAM [ARGUMENTS]
//   /H        the program starts with no free file handle
//   /T:COUNT  runs the program COUNT times and adds the BIOS clock ticks
//             the runs took (18.2 a second) to the status file
// The status file gets the last exit status, or "exec N" when DOS could
// not start the program, with error N.
#include <cstddef>
#include <cstdint>

#include "platform/dos/dos_call.h"

namespace {

using platform::dos::CallDos;
using platform::dos::OffsetOf;
using platform::dos::Registers;

// The command line DOS put in the program segment prefix: a length byte at
// 80h, then the text.
struct CommandTail {
  std::uint8_t length;
  char text[127];
};

const CommandTail& OwnTail() { return *reinterpret_cast<const CommandTail*>(0x80); }

// The parameter block of DOS's EXEC call.
struct [[gnu::packed]] ExecBlock {
  std::uint16_t environment;  // 0: the parent's
  std::uint16_t tail_offset, tail_segment;
  std::uint16_t fcb1_offset, fcb1_segment;
  std::uint16_t fcb2_offset, fcb2_segment;
  std::uint16_t sp, ss, ip, cs;  // set by a load without a start
};

}  // namespace

// What the EXEC below takes: the program's name and the parameter block.
extern "C" {
char testrun_program[128];
ExecBlock testrun_block;
std::uint32_t testrun_saved_esp;
std::uint8_t testrun_child_started;
std::uint16_t testrun_function;  // AX of the EXEC: 4B00h, or 4B01h to load only
char testrun_nul[] = "NUL";
// Runs testrun_program; returns DOS's error in the low half, with bit 16
// set when the call failed. DOS keeps no register but CS and IP across
// EXEC, so the stack comes back from a variable first.
std::uint32_t testrun_exec();
// The same for a program that starts with no free file handle: DOS loads
// it without starting it (AX=4B01h), its own handle table is filled with
// the null device, and then it is started as DOS starts a .COM program.
// DOS comes back to the instruction after the load when it ends.
std::uint32_t testrun_exec_holding();
}

asm(R"(
  # DOS gives back control with no register kept but CS and IP: this
  # program's own stack and segments come back.
  .macro own_segments
  cli
  movw %cs, %dx
  movw %dx, %ss
  movl %cs:testrun_saved_esp, %esp
  movw %dx, %ds
  movw %dx, %es
  sti
  .endm
  .text
  .globl testrun_exec
testrun_exec:
  movw $0x4b00, testrun_function
  jmp .Lexec
  .globl testrun_exec_holding
testrun_exec_holding:
  movw $0x4b01, testrun_function
.Lexec:
  pushw %ds
  pushw %es
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movw %ds, %bx
  movw %bx, %es
  movw $testrun_block, %bx
  movw $testrun_program, %dx
  movl %esp, %cs:testrun_saved_esp
  movw testrun_function, %ax
  int $0x21
  own_segments
  cmpb $0, testrun_child_started
  jne .Lchild_ended
  jc .Lfailed
  cmpw $0x4b01, testrun_function
  jne .Ldone
  movb $1, testrun_child_started
  # The loaded program's process is the current one: the handles opened now
  # are its own.
1:
  movw $0x3d00, %ax
  movw $testrun_nul, %dx
  int $0x21
  jnc 1b
  movb $0x62, %ah
  int $0x21
  # When it ends, DOS goes on at the address in its segment prefix.
  movw %bx, %es
  movw $.Lchild_returned, %es:0x0a
  movw %cs, %es:0x0c
  cli
  movw testrun_block+16, %ss
  movw testrun_block+14, %sp
  sti
  movw %bx, %ds
  movw %bx, %es
  popw %ax
  ljmpw *%cs:testrun_block+18
.Lchild_returned:
  own_segments
.Lchild_ended:
  movb $0, testrun_child_started
.Ldone:
  xorl %eax, %eax
  jmp 2f
.Lfailed:
  movzwl %ax, %eax
  orl $0x10000, %eax
2:
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  popw %es
  popw %ds
  retl
)");

namespace {

CommandTail child_tail;
char status_file[128];

std::uint16_t OwnSegment() {
  std::uint16_t segment;
  asm volatile("movw %%cs, %0" : "=r"(segment));
  return segment;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The next word of the command tail from `at`, into `out`; returns where it
// ends.
std::size_t Word(const CommandTail& tail, std::size_t at, char* out, std::size_t room) {
  while (at < tail.length && IsSpace(tail.text[at])) ++at;
  std::size_t n = 0;
  while (at < tail.length && !IsSpace(tail.text[at]) && tail.text[at] != '\r') {
    if (n + 1 < room) out[n++] = tail.text[at];
    ++at;
  }
  out[n] = '\0';
  return at;
}

bool StartsWith(const char* text, const char* prefix) {
  while (*prefix != '\0') {
    if (*text++ != *prefix++) return false;
  }
  return true;
}

unsigned Number(const char* text) {
  unsigned value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<unsigned>(*text++ - '0');
  return value;
}

std::uint32_t BiosTicks() {
  std::uint32_t ticks;
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "movl %%es:0x6c, %0\n\t"
      "popw %%es"
      : "=r"(ticks)
      :
      : "eax", "memory");
  return ticks;
}

char* PutNumber(char* out, std::uint32_t value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

void WriteStatus(const char* text, std::size_t size) {
  Registers r;
  r.ax = 0x3C00;
  r.dx = OffsetOf(status_file);
  CallDos(r);
  if (r.carry) return;
  std::uint16_t file = r.ax;
  r = {};
  r.ax = 0x4000;
  r.bx = file;
  r.cx = static_cast<std::uint16_t>(size);
  r.dx = OffsetOf(text);
  CallDos(r);
  r = {};
  r.ax = 0x3E00;
  r.bx = file;
  CallDos(r);
}

}  // namespace

int main() {
  const CommandTail& tail = OwnTail();
  std::size_t at = Word(tail, 0, status_file, sizeof status_file);
  bool hold = false;
  unsigned runs = 1;
  bool timed = false;
  for (;;) {
    std::size_t next = Word(tail, at, testrun_program, sizeof testrun_program);
    if (StartsWith(testrun_program, "/H")) {
      hold = true;
    } else if (StartsWith(testrun_program, "/T:")) {
      timed = true;
      runs = Number(testrun_program + 3);
    } else {
      at = next;
      break;
    }
    at = next;
  }
  // The rest of the line, from its space on, is the program's own tail.
  std::size_t length = 0;
  while (at < tail.length && tail.text[at] != '\r' && length < sizeof child_tail.text - 1) {
    child_tail.text[length++] = tail.text[at++];
  }
  child_tail.text[length] = '\r';
  child_tail.length = static_cast<std::uint8_t>(length);
  std::uint16_t segment = OwnSegment();
  testrun_block = {0, OffsetOf(&child_tail), segment, 0x5C, segment, 0x6C, segment, 0, 0, 0, 0};

  char line[40];
  char* out = line;
  std::uint32_t started = BiosTicks();
  for (unsigned run = 0; run < runs; ++run) {
    std::uint32_t exec = hold ? testrun_exec_holding() : testrun_exec();
    if ((exec & 0x10000) != 0) {
      out = PutNumber(line + 5, exec & 0xFFFF);
      line[0] = 'e', line[1] = 'x', line[2] = 'e', line[3] = 'c', line[4] = ' ';
      break;
    }
    Registers r;
    r.ax = 0x4D00;  // the exit code of the program that ended
    CallDos(r);
    out = PutNumber(line, r.ax & 0xFF);
  }
  if (timed) {
    *out++ = ' ';
    out = PutNumber(out, BiosTicks() - started);
  }
  *out++ = '\r';
  *out++ = '\n';
  WriteStatus(line, static_cast<std::size_t>(out - line));
  return 0;
}
