// The operating system on Windows, through the Win32 API. Names are
// case-insensitive there already, and WriteFile sends bytes unchanged, so
// every line keeps exactly its CR LF.
#define _CRT_RAND_S  // rand_s, the system's unpredictable numbers
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tool_os.h"

namespace platform {
namespace {

OsError LastError() { return OsError{static_cast<int>(GetLastError())}; }

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

OpenResult Opened(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return {kNoFile, LastError()};
  return {reinterpret_cast<FileHandle>(handle), {}};
}

IoResult WriteAll(HANDLE handle, const void* data, std::size_t size) {
  DWORD put = 0;
  DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!WriteFile(handle, data, ask, &put, nullptr)) return {0, LastError()};
  return {put, {}};
}

std::wstring Wide(const char* name) {
  int size = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  std::wstring wide(size > 0 ? size : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), size);
  wide.resize(wide.size() - 1);  // the terminating zero
  return wide;
}

// The temporary file an interruption is to take away, or "".
char to_remove[kPathRoom];

BOOL WINAPI RemoveOnBreak(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    if (to_remove[0] != '\0') DeleteFileA(to_remove);
  }
  return FALSE;  // and the system's own handling ends the process
}

BOOL WINAPI OnBreak(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    TerminateProcess(GetCurrentProcess(), 255);
  }
  return FALSE;
}

class WindowsOs final : public ToolOs {
 public:
  OpenResult OpenForReading(const char* name) override {
    // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it is
    // refused with access denied.
    return Opened(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  OpenResult CreateForWriting(const char* name) override {
    return Opened(CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  OutputFile OpenOutput(const char* name) override {
    if (std::strcmp(name, "-") == 0) {
      return {reinterpret_cast<FileHandle>(GetStdHandle(STD_OUTPUT_HANDLE)), false, true, {}};
    }
    HANDLE handle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {kNoFile, false, false, LastError()};
    bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    return {reinterpret_cast<FileHandle>(handle), created, false, {}};
  }

  OsError Describe(FileHandle file, PathFacts& facts) override {
    facts = PathFacts{};
    facts.writable = true;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(AsHandle(file)) != FILE_TYPE_DISK) {
      facts.kind = PathFacts::Kind::kOther;
      return {};
    }
    if (!GetFileInformationByHandle(AsHandle(file), &info)) return LastError();
    facts.kind = PathFacts::Kind::kRegular;
    facts.attributes = info.dwFileAttributes;
    facts.links = info.nNumberOfLinks;
    facts.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    return {};
  }

  // Names lead where they say: the file opened is the file named.
  OsError PathOf(FileHandle, const char* name, char* out, std::size_t size) override {
    std::size_t length = std::strlen(name);
    if (length + 1 > size) return OsError{ERROR_FILENAME_EXCED_RANGE};
    std::memcpy(out, name, length + 1);
    return {};
  }

  OsError UnsafeLink(const char*, char* out, std::size_t) override {
    out[0] = '\0';
    return {};
  }

  WriteRefusal RefusalOf(OsError error) override {
    switch (error.code) {
      case ERROR_ACCESS_DENIED: return WriteRefusal::kNoAccess;
      case ERROR_WRITE_PROTECT: return WriteRefusal::kReadOnlySystem;
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION: return WriteRefusal::kInUse;
      default: return WriteRefusal::kOther;
    }
  }

  std::size_t LongestName(const char*) override { return 255; }

  OpenResult CreateTemporary(const char* folder, const char* prefix, const char* suffix,
                             char* name, std::size_t size) override {
    static bool caught = false;
    if (!caught) SetConsoleCtrlHandler(RemoveOnBreak, TRUE);
    caught = true;
    for (int attempt = 0; attempt < 100; ++attempt) {
      unsigned random = 0;
      rand_s(&random);
      if (std::snprintf(name, size, "%s%s%08x%s", folder, prefix, random, suffix) >=
          static_cast<int>(size)) {
        return {kNoFile, OsError{ERROR_FILENAME_EXCED_RANGE}};
      }
      // Shared for deletion, so that a break can remove it while it is open.
      HANDLE handle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        std::memcpy(to_remove, name, std::strlen(name) + 1);
        return Opened(handle);
      }
      if (GetLastError() != ERROR_FILE_EXISTS) return {kNoFile, LastError()};
    }
    return {kNoFile, OsError{ERROR_FILE_EXISTS}};
  }

  void KeepOnInterrupt() override { to_remove[0] = '\0'; }

  OsError Rename(const char* from, const char* to) override {
    // The names arrive in the ANSI code page, as CreateFileA takes them. The
    // move returns once the new name is on the disk.
    std::wstring wide_from = Wide(from), wide_to = Wide(to);
    if (!MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastError();
    }
    return {};
  }

  OsError Remove(const char* name) override {
    if (!DeleteFileA(name)) return LastError();
    return {};
  }

  // A file has attributes here, read-only, hidden, system, and no mode.
  OsError Inspect(const char* name, PathFacts& facts) override {
    facts = PathFacts{};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) return {};
      return OsError{static_cast<int>(error)};
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      facts.kind = PathFacts::Kind::kFolder;
      return {};
    }
    facts.attributes = data.dwFileAttributes;
    HANDLE handle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    facts.writable = handle != INVALID_HANDLE_VALUE;
    if (!facts.writable) {
      handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    facts.kind = PathFacts::Kind::kOther;
    if (handle != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info)) {
        facts.kind = PathFacts::Kind::kRegular;
        facts.links = info.nNumberOfLinks;
        facts.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
      }
      CloseHandle(handle);
    }
    return {};
  }


  OsError CopyAccess(FileHandle file, const PathFacts& facts) override {
    if (facts.kind != PathFacts::Kind::kRegular) return {};
    FILE_BASIC_INFO info{};
    info.FileAttributes = facts.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                        FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(AsHandle(file), FileBasicInfo, &info, sizeof info)) {
      return LastError();
    }
    return {};
  }

  OsError Flush(FileHandle file) override {
    if (!FlushFileBuffers(AsHandle(file))) return LastError();
    return {};
  }

  // The move of the new file is written through already.
  OsError FlushFolder(const char*) override { return {}; }

  IoResult Read(FileHandle file, void* buffer, std::size_t size) override {
    DWORD got = 0;
    if (!ReadFile(AsHandle(file), buffer, static_cast<DWORD>(size), &got,
                  nullptr)) {
      // The writer of a pipe closing is the end of the data, not a fault.
      if (GetLastError() == ERROR_BROKEN_PIPE) return {0, {}};
      return {0, LastError()};
    }
    return {got, {}};
  }

  IoResult WriteBlocks(FileHandle file, const Block* blocks,
                       std::size_t count) override {
    // Windows has no gathered write for ordinary files; the blocks go one
    // by one, and the first short or failed one ends the call.
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
      IoResult put = WriteAll(AsHandle(file), blocks[i].data, blocks[i].size);
      if (!put.error.ok()) return total > 0 ? IoResult{total, {}} : put;
      total += put.bytes;
      if (put.bytes < blocks[i].size) break;
    }
    return {total, {}};
  }

  OsError Close(FileHandle file) override {
    if (!CloseHandle(AsHandle(file))) return LastError();
    return {};
  }

  FileHandle StandardInput() override {
    return reinterpret_cast<FileHandle>(GetStdHandle(STD_INPUT_HANDLE));
  }

  bool IsTerminal(StandardStream stream) override {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(stream == StandardStream::kInput    ? STD_INPUT_HANDLE
                                       : stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE
                                                                           : STD_ERROR_HANDLE),
                          &mode) != 0;
  }

  IoResult WriteStdout(const void* data, std::size_t size) override {
    return WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), data, size);
  }

  IoResult WriteStderr(const void* data, std::size_t size) override {
    return WriteAll(GetStdHandle(STD_ERROR_HANDLE), data, size);
  }

  void* Allocate(std::size_t size) override { return std::malloc(size); }
  void Release(void* block) override { std::free(block); }

  void CatchBreak() override { SetConsoleCtrlHandler(OnBreak, TRUE); }

  // Names are case-insensitive: a name is one file in any case.
  std::vector<std::string> CaseVariants(const char*) override { return {}; }

  const char* EndOfInputKeys() override { return "Ctrl-Z and Enter"; }

  std::string ErrorText(OsError error) override {
    char text[256];
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error.code), 0, text, sizeof text, nullptr);
    // The system's text ends in a full stop and CR LF.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                          text[length - 1] == '.')) {
      --length;
    }
    if (length == 0) return "error " + std::to_string(error.code);
    return std::string(text, length);
  }

  [[noreturn]] void Exit(int status) override {
    ExitProcess(static_cast<UINT>(status));
  }
};

}  // namespace

int ExitCodeFor(OsError error, Transfer transfer) {
  switch (error.code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
      return error.code;  // the MS-DOS numbers: 2, 3, 4 and 5
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return 101;  // disk full, which MS-DOS reports as a short write
    default:
      return transfer == Transfer::kRead ? 30 : 29;  // read or write fault
  }
}

std::size_t FolderPartLength(const char* path) {
  std::size_t length = 0;
  for (const char* at = path; *at != '\0'; ++at) {
    if (*at == '/' || *at == '\\' || *at == ':') length = static_cast<std::size_t>(at - path) + 1;
  }
  return length;
}

ToolOs& NativeToolOs() {
  static WindowsOs os;
  return os;
}

}  // namespace platform
