// Where a .COM program begins, at offset 100h of its segment, with all of
// conventional memory its own. Up to the test of the processor, the code
// runs on an 8086 too, so that an older machine is told why the program
// does not run instead of crashing on the first 32-bit instruction. Then the
// program shrinks its memory to its segment's image, data and stack, which
// frees the rest for the entries, clears its data, runs the constructors of
// its static objects and calls main; main's result is the exit status.
//
// The statuses of the start: 254 on a processor older than a 386, and 203
// when DOS has too little memory for the program's own segment.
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

  mov $__program_paragraphs, %bx
  mov $0x4a, %ah
  int $0x21
  jc .Lno_memory

  movl $__stack_top, %esp
  xorl %ebp, %ebp
  cld
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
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

.Lold_processor:
  mov $.Lold_processor_text, %dx
  mov $0x09, %ah
  int $0x21
  mov $0x4cfe, %ax
  int $0x21
.Lno_memory:
  mov $.Lno_memory_text, %dx
  mov $0x09, %ah
  int $0x21
  mov $0x4ccb, %ax
  int $0x21

.Lold_processor_text:
  .ascii "This program needs an 80386 processor or a later one.\r\n$"
.Lno_memory_text:
  .ascii "Not enough memory for this program.\r\n$"
)");

// main, under the name the start calls: a freestanding compiler gives main
// no name of its own.
int main();
extern "C" int bbslist_run_main() { return main(); }
