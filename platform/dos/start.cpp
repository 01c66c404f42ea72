// Where a .COM program begins, at offset 100h of its segment, with all of
// conventional memory its own. Up to the end of the test of the processor
// (bbslist_processor_tested), the code runs on an 8086 too, so that an older
// machine is told why the program does not run instead of crashing on the
// first 32-bit instruction. Then, in an order that never lets DOS write
// where the program still runs:
//   - the DOS version: 3.0 or later, for the critical-error answer "Fail"
//     and the extended error that the failures are reported with;
//   - whether DOS gave the program room for its image, data and stack, as
//     the word at 0002h of the program segment prefix says;
//   - the stack moved into that room, below the place where DOS puts the
//     header of the block it frees next;
//   - the memory shrunk to that room, which frees the rest for the entries;
// and then the data cleared, the constructors of static objects run and
// main called; main's result is the exit status.
//
// The statuses of the start: 254 on a processor older than a 386, 253 on a
// DOS older than 3.0 (DOS 1 has no status: the program ends as DOS 1
// programs do), and 203 when DOS has too little memory for the program.
asm(R"(
  .section .startup, "ax", @progbits
  .globl _start
_start:
  # An 8086 keeps flags 12 to 15 set, a 286 in real mode keeps them clear;
  # a 386 lets a program change them.
  pushf
  pop %ax
  mov %ax, %cx
  and $0x0fff, %ax
  push %ax
  popf
  pushf
  pop %ax
)"
#ifdef BBSLIST_PRETEND_8086
    // For the tests: the answer an 8086 gives.
    "  or $0xf000, %ax\n"
#endif
    R"(
  and $0xf000, %ax
  cmp $0xf000, %ax
  je .Lold_processor
  mov %cx, %ax
  or $0xf000, %ax
  push %ax
  popf
  pushf
  pop %ax
  test $0xf000, %ax
  jz .Lold_processor
  push %cx
  popf
  jmp bbslist_processor_tested
.Lold_processor:
  mov $.Lold_processor_text, %dx
  mov $0x09, %ah
  int $0x21
  mov $0x4cfe, %ax
  int $0x21
  .globl bbslist_processor_tested
bbslist_processor_tested:

  mov $0x3000, %ax
  int $0x21
  cmp $3, %al
  jb .Lold_dos

  mov %cs, %bx
  mov %cs:2, %ax
  sub %bx, %ax
  cmp $__program_paragraphs, %ax
  jb .Lno_memory
  movl $__stack_top, %esp
  xorl %ebp, %ebp
  mov $__program_paragraphs, %bx
  mov $0x4a, %ah
  int $0x21
  jc .Lno_memory

  cld
  movl $__bss_start, %edi
  movl $__bss_end + 3, %ecx
  subl %edi, %ecx
  shrl $2, %ecx
  xorl %eax, %eax
  rep stosl
  movw $__init_array_start, %si
1:
  cmpw $__init_array_end, %si
  jae 2f
  calll *(%si)
  addw $4, %si
  jmp 1b
2:
  calll bbslist_run_main
  movb $0x4c, %ah
  int $0x21

.Lold_dos:
  mov %al, %bl
  mov $.Lold_dos_text, %dx
  mov $0x09, %ah
  int $0x21
  test %bl, %bl
  jz .Ldos_1
  mov $0x4cfd, %ax
  int $0x21
.Ldos_1:
  int $0x20
.Lno_memory:
  mov $.Lno_memory_text, %dx
  mov $0x09, %ah
  int $0x21
  mov $0x4ccb, %ax
  int $0x21

.Lold_processor_text:
  .ascii "This program needs an 80386 processor or a later one.\r\n$"
.Lold_dos_text:
  .ascii "This program needs DOS 3.0 or a later one.\r\n$"
.Lno_memory_text:
  .ascii "Not enough memory for this program.\r\n$"
)");

// main, under the name the start calls: a freestanding compiler gives main
// no name of its own.
int main();
extern "C" int bbslist_run_main() { return main(); }
