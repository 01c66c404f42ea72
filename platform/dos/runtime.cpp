// What a freestanding C++ program needs from a C library and a C++ runtime,
// in the little that the converter uses: the memory functions the compiler
// calls, and the pieces that virtual functions and static objects refer to.
// The string instructions do the work; DOS gives a program the direction
// flag clear, and the compiler keeps it so.
#include <cstddef>
#include <cstdint>

extern "C" {

// Four bytes at a time, then the rest: each repetition of a string
// instruction costs about as much whichever size it moves.
void* memcpy(void* to, const void* from, std::size_t size) {
  void* start = to;
  std::size_t rest = size % 4;
  size /= 4;
  asm volatile("rep movsl\n\tmovl %[rest], %%ecx\n\trep movsb"
               : "+D"(to), "+S"(from), "+c"(size)
               : [rest] "r"(rest)
               : "memory");
  return start;
}

void* memmove(void* to, const void* from, std::size_t size) {
  if (to <= from) return memcpy(to, from, size);
  auto* t = static_cast<std::uint8_t*>(to) + size - 1;
  auto* f = static_cast<const std::uint8_t*>(from) + size - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(t), "+S"(f), "+c"(size) : : "memory");
  return to;
}

void* memset(void* to, int value, std::size_t size) {
  void* start = to;
  std::uint32_t pattern = static_cast<std::uint8_t>(value) * 0x01010101u;
  std::size_t rest = size % 4;
  size /= 4;
  asm volatile("rep stosl\n\tmovl %[rest], %%ecx\n\trep stosb"
               : "+D"(to), "+c"(size)
               : "a"(pattern), [rest] "r"(rest)
               : "memory");
  return start;
}

void* memchr(const void* in, int value, std::size_t size) {
  if (size == 0) return nullptr;
  const void* at = in;
  bool found;
  asm volatile("repne scasb"
               : "+D"(at), "+c"(size), "=@ccz"(found)
               : "a"(value)
               : "memory");
  return found ? const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(at) - 1) : nullptr;
}

std::size_t strlen(const char* text) {
  const char* end = text;
  while (*end != '\0') ++end;
  return static_cast<std::size_t>(end - text);
}

// Nothing is torn down at the end: the process ends, and DOS takes back
// its memory.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void __cxa_pure_virtual() {
  asm volatile("movw $0x4cff, %ax\n\tint $0x21");
  for (;;) {
  }
}
[[noreturn]] void abort() {
  asm volatile("movw $0x4cff, %ax\n\tint $0x21");
  for (;;) {
  }
}

}  // extern "C"

void operator delete(void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
