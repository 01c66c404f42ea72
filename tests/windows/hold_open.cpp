// Holds a file open for reading and writing and shares it with no one, as
// another program that has the file open would, until its standard input
// ends; says "held" once it holds it. With "editing", it holds the file
// open for writing and shares reading and writing, as an editor that keeps
// a file open does.
// usage: hold_open FILE [editing]
#include <windows.h>

#include <cstdio>

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 2 || count > 3) return 2;
  bool editing = count == 3 && lstrcmpW(args[2], L"editing") == 0;
  HANDLE file = CreateFileW(args[1], editing ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE,
                            editing ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::puts("held");
  std::fflush(stdout);
  char buffer[64];
  while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  CloseHandle(file);
  return 0;
}
