/* The layout of a .COM program: one 64 KiB segment, with DOS's program
   segment prefix in its first 100h bytes, then the code (the start first),
   the data, and behind what the file holds the cleared data and the stack.
   The build fails when they do not fit the segment. */
ENTRY(_start)

/* Several times the deepest the program's stack has been seen to reach. */
__stack_size = DEFINED(bbslist_stack_size) ? bbslist_stack_size : 0x1000;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.startup)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array))
    __init_array_end = .;
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  . = ALIGN(16);
  . = . + __stack_size;
  __stack_top = .;
  __program_paragraphs = (__stack_top + 15) / 16;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}

/* Below the segment's end with room to spare: the stack pointer's upper
   half must stay zero, which it does only while SP never wraps. */
ASSERT(__stack_top <= 0xFFF0,
       "code, data, cleared data and stack do not fit the program's 64 KiB segment")
