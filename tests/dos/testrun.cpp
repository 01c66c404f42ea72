// TESTRUN.COM, the DOS tests' runner: runs a program as COMMAND.COM would
// and writes its exit status into a file, which a batch file cannot do
// with ERRORLEVEL alone. Before the run it can take every free file handle,
// which the program then inherits, and it can time the run by the BIOS
// clock.
//
// For what a real DOS kernel does but a test cannot otherwise arrange, it
// can also answer the program's question of the DOS version, press Ctrl-C
// in the middle of a run, and hold memory, each for the run alone.
//
// usage: TESTRUN STATUSFILE [/H] [/T:COUNT] [/V:MAJOR.MINOR] [/B:FF:N]
//                [/M:PARAGRAPHS] [/G:PARAGRAPHS] [/A:STRATEGY] [/S:FILE [/P:FF:N]]
//                PROGRAM [ARGUMENTS]
//   /H        the program starts with no free file handle
//   /T:COUNT  runs the program COUNT times and adds the BIOS clock ticks
//             the runs took (18.2 a second) to the status file
//   /V:M.N    INT 21h AH=30h answers DOS version M.N (0.0 as DOS 1 does)
//   /B:FF:N   when the program makes its N-th INT 21h call with AH=FF
//             (hexadecimal), Ctrl-C is put in the keyboard's buffer, as if
//             typed, and the call goes on to DOS
//   /M:P      memory is held so that the largest free block has P
//             paragraphs before the program is loaded
//   /G:P      a free block of P paragraphs lies below the program, with a
//             block of one paragraph held between it and the free memory
//             above, as a resident program loaded from a shell that has
//             ended since leaves one
//   /A:S      DOS allocates memory by the strategy S (AX=5801h: 0 first
//             fit, 1 best fit, 2 last fit) while the program runs, and by
//             its own strategy again after
//   /S:FILE   after the run, the characters of the text screen, 25 lines
//             of 80, are written to FILE, each line ended by CR LF
//   /P:FF:N   the screen that /S writes is the one of the moment the program
//             makes its N-th INT 21h call with AH=FF: while it runs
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
// What the INT 21h hook answers and watches for; the vector it replaced.
std::uint8_t testrun_version_set;
std::uint16_t testrun_version;  // AL the major, AH the minor number
std::uint8_t testrun_break_function;
std::uint16_t testrun_break_countdown;  // 0: no break to press
std::uint8_t testrun_peek_function;
std::uint16_t testrun_peek_countdown;  // 0: no screen to keep
std::uint8_t testrun_peeked;           // the screen is kept
std::uint8_t testrun_peek_screen[25 * 80 * 2];  // characters and attributes
std::uint32_t testrun_old_int21;        // offset, then segment
void testrun_int21();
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
  # The hook of INT 21h, in place while the program runs: every register is
  # DOS's to see but for the answer to AH=30h.
  .text
  .globl testrun_int21
testrun_int21:
  cmpb $0x30, %ah
  jne 1f
  cmpb $0, %cs:testrun_version_set
  je 9f
  movw %cs:testrun_version, %ax
  xorw %bx, %bx
  xorw %cx, %cx
  iretw
  # Goes on at `past` unless this is the call that `countdown` counts down
  # to, the last of those with AH=`function`.
  .macro at_call function, countdown, past
  cmpb %cs:\function, %ah
  jne \past
  cmpw $0, %cs:\countdown
  je \past
  decw %cs:\countdown
  jnz \past
  .endm
1:
  at_call testrun_peek_function, testrun_peek_countdown, 2f
  # The screen as it is now, into this program's own segment.
  pushw %ds
  pushw %es
  pushw %si
  pushw %di
  pushw %cx
  pushw %cs
  popw %es
  movw $0xb800, %si
  movw %si, %ds
  xorw %si, %si
  movw $testrun_peek_screen, %di
  movw $4000, %cx
  cld
  rep movsb
  popw %cx
  popw %di
  popw %si
  popw %es
  popw %ds
  movb $1, %cs:testrun_peeked
2:
  at_call testrun_break_function, testrun_break_countdown, 9f
  pushw %ax
  pushw %cx
  movw $0x0500, %ax
  movw $0x2e03, %cx  # the C key's scan code, and Ctrl-C
  int $0x16
  popw %cx
  popw %ax
9:
  ljmpw *%cs:testrun_old_int21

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

unsigned HexNumber(const char* text) {
  unsigned value = 0;
  for (;; ++text) {
    char c = *text;
    if (c >= '0' && c <= '9') value = value * 16 + static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') value = value * 16 + static_cast<unsigned>(c - 'a' + 10);
    else return value;
  }
}

const char* After(const char* text, char c) {
  while (*text != '\0' && *text != c) ++text;
  return *text == c ? text + 1 : text;
}

void HookInt21() {
  // The vector now, in ES:BX, which the calls of the platform do not give
  // back.
  std::uint16_t segment, offset;
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x3521, %%ax\n\t"
      "int $0x21\n\t"
      "movw %%es, %%cx\n\t"
      "popw %%es"
      : "=c"(segment), "=b"(offset)
      :
      : "eax", "memory");
  testrun_old_int21 = static_cast<std::uint32_t>(segment) << 16 | offset;
  Registers r;
  r.ax = 0x2521;
  r.dx = OffsetOf(reinterpret_cast<const void*>(testrun_int21));
  CallDos(r);
}

void UnhookInt21() {
  // DS:DX the old vector: the segment goes through DS.
  Registers r;
  r.ax = 0x2521;
  r.ds = static_cast<std::uint16_t>(testrun_old_int21 >> 16);
  r.dx = static_cast<std::uint16_t>(testrun_old_int21);
  CallDos(r);
}

// Holds memory so that `left` paragraphs stay in the largest free block;
// returns the block held, or 0.
std::uint16_t HoldMemory(unsigned left) {
  Registers r;
  r.ax = 0x4800;
  r.bx = 0xFFFF;  // fails with the largest block's size in BX
  CallDos(r);
  if (r.bx <= left + 1) return 0;
  std::uint16_t take = static_cast<std::uint16_t>(r.bx - left - 1);  // and its header
  r = {};
  r.ax = 0x4800;
  r.bx = take;
  CallDos(r);
  return r.carry ? 0 : r.ax;
}

// Leaves a free block of `size` paragraphs below the largest free block,
// parted from it by a block of one paragraph held; returns that block, or
// 0.
std::uint16_t MakeHole(unsigned size) {
  Registers r;
  r.ax = 0x4800;
  r.bx = static_cast<std::uint16_t>(size);
  CallDos(r);
  if (r.carry) return 0;
  std::uint16_t hole = r.ax;
  // All the rest of the largest block, right behind the hole, shrunk to a
  // paragraph: the block stays where it starts.
  r = {};
  r.ax = 0x4800;
  r.bx = 0xFFFF;
  CallDos(r);
  std::uint16_t rest = r.bx;
  r = {};
  r.ax = 0x4800;
  r.bx = rest;
  CallDos(r);
  std::uint16_t wall = r.carry ? 0 : r.ax;
  if (wall != 0) {
    r = {};
    r.ax = 0x4A00;
    r.bx = 1;
    r.es = wall;
    CallDos(r);
  }
  r = {};
  r.ax = 0x4900;
  r.es = hole;
  CallDos(r);
  return wall;
}

// Sets DOS's strategy of allocation; returns the one it had.
std::uint16_t SetStrategy(std::uint16_t strategy) {
  Registers r;
  r.ax = 0x5800;
  CallDos(r);
  std::uint16_t before = r.ax;
  r = {};
  r.ax = 0x5801;
  r.bx = strategy;
  CallDos(r);
  return before;
}

void ReleaseMemory(std::uint16_t block) {
  if (block == 0) return;
  Registers r;
  r.ax = 0x4900;
  r.es = block;
  CallDos(r);
}

void WriteFile(const char* name, const char* text, std::size_t size) {
  Registers r;
  r.ax = 0x3C00;
  r.dx = OffsetOf(name);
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

void WriteStatus(const char* text, std::size_t size) { WriteFile(status_file, text, size); }

char screen_file[128];
char screen[25 * 82];

// The characters of the colour text screen at B800:0000, without their
// attributes, or of the screen kept while the program ran.
void WriteScreen() {
  std::size_t at = 0;
  for (unsigned cell = 0; cell < 25 * 80; ++cell) {
    char c;
    asm volatile(
        "movw $0xb800, %%ax\n\t"
        "movw %%ax, %%fs\n\t"
        "movb %%fs:(%%bx), %%al"
        : "=a"(c)
        : "b"(static_cast<std::uint16_t>(cell * 2))
        : "memory");
    if (testrun_peeked) c = static_cast<char>(testrun_peek_screen[cell * 2]);
    screen[at++] = c;
    if (cell % 80 == 79) screen[at++] = '\r', screen[at++] = '\n';
  }
  WriteFile(screen_file, screen, at);
}

}  // namespace

int main() {
  const CommandTail& tail = OwnTail();
  std::size_t at = Word(tail, 0, status_file, sizeof status_file);
  bool hold = false;
  unsigned runs = 1;
  bool timed = false;
  bool hook = false;
  unsigned memory_left = 0;
  bool hold_memory = false;
  unsigned hole = 0;
  bool strategy_set = false;
  std::uint16_t strategy = 0;
  for (;;) {
    std::size_t next = Word(tail, at, testrun_program, sizeof testrun_program);
    if (StartsWith(testrun_program, "/H")) {
      hold = true;
    } else if (StartsWith(testrun_program, "/T:")) {
      timed = true;
      runs = Number(testrun_program + 3);
    } else if (StartsWith(testrun_program, "/V:")) {
      hook = true;
      testrun_version_set = 1;
      testrun_version = static_cast<std::uint16_t>(
          Number(testrun_program + 3) | Number(After(testrun_program + 3, '.')) << 8);
    } else if (StartsWith(testrun_program, "/B:")) {
      hook = true;
      testrun_break_function = static_cast<std::uint8_t>(HexNumber(testrun_program + 3));
      testrun_break_countdown =
          static_cast<std::uint16_t>(Number(After(testrun_program + 3, ':')));
    } else if (StartsWith(testrun_program, "/P:")) {
      hook = true;
      testrun_peek_function = static_cast<std::uint8_t>(HexNumber(testrun_program + 3));
      testrun_peek_countdown =
          static_cast<std::uint16_t>(Number(After(testrun_program + 3, ':')));
    } else if (StartsWith(testrun_program, "/S:")) {
      std::size_t n = 0;
      for (const char* c = testrun_program + 3; *c != '\0' && n + 1 < sizeof screen_file; ++c) {
        screen_file[n++] = *c;
      }
      screen_file[n] = '\0';
    } else if (StartsWith(testrun_program, "/M:")) {
      hold_memory = true;
      memory_left = Number(testrun_program + 3);
    } else if (StartsWith(testrun_program, "/G:")) {
      hole = Number(testrun_program + 3);
    } else if (StartsWith(testrun_program, "/A:")) {
      strategy_set = true;
      strategy = static_cast<std::uint16_t>(Number(testrun_program + 3));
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
  if (hook) HookInt21();
  std::uint16_t held = hold_memory ? HoldMemory(memory_left) : 0;
  std::uint16_t wall = hole != 0 ? MakeHole(hole) : 0;
  std::uint16_t own_strategy = strategy_set ? SetStrategy(strategy) : 0;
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
  if (strategy_set) SetStrategy(own_strategy);
  ReleaseMemory(wall);
  ReleaseMemory(held);
  if (hook) UnhookInt21();
  if (screen_file[0] != '\0') WriteScreen();
  if (timed) {
    *out++ = ' ';
    out = PutNumber(out, BiosTicks() - started);
  }
  *out++ = '\r';
  *out++ = '\n';
  WriteStatus(line, static_cast<std::size_t>(out - line));
  return 0;
}
