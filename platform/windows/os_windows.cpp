// The operating system on Windows, through the Win32 API. Names are held as
// UTF-8 inside the programs and go to the system as UTF-16, through the W
// functions, so that any folder can be named whatever the ANSI code page;
// names are case-insensitive there already. WriteFile sends bytes
// unchanged, so every line keeps exactly its CR LF; text for a person goes
// to a console as characters.
#define _CRT_RAND_S  // rand_s, the system's unpredictable numbers
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/blocks_one_by_one.h"
#include "platform/tool_os.h"
#include "platform/windows/system_name.h"
#include "platform/write_all.h"

namespace platform {
namespace {

OsError LastError() { return OsError{static_cast<int>(GetLastError())}; }

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

OpenResult Opened(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return {kNoFile, LastError()};
  return {reinterpret_cast<FileHandle>(handle), {}};
}

// One WriteFile of `size` bytes, or of the first 1 GiB of more: the
// bytes it stored, which may be fewer.
IoResult WriteOnce(HANDLE handle, const void* data, std::size_t size) {
  DWORD put = 0;
  DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!WriteFile(handle, data, ask, &put, nullptr)) return {0, LastError()};
  return {put, {}};
}

// `size` bytes of UTF-8 as UTF-16.
std::wstring Wide(const char* text, int size = -1) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text, size, nullptr, 0);
  std::wstring wide(length > 0 ? length : 0, L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text, size, wide.data(), length);
  if (size < 0 && !wide.empty()) wide.pop_back();  // the terminating zero
  return wide;
}

std::string Narrow(const wchar_t* text, int size = -1) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string narrow(length > 0 ? length : 0, '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, size, narrow.data(), length, nullptr, nullptr);
  }
  if (size < 0 && !narrow.empty()) narrow.pop_back();
  return narrow;
}

std::wstring SystemName(const char* name) { return windows::SystemName(Wide(name)); }

HANDLE StandardHandle(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::kInput    ? STD_INPUT_HANDLE
                      : stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE
                                                          : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// Writes UTF-8 text: to a console as its characters, whatever the
// console's code page, and elsewhere as its bytes.
// Writes UTF-8 text to a file or a pipe with CR LF line ends, as Windows
// programs write text and Notepad before Windows 10 needs it: an LF that no
// CR stands before, in this write or at the end of the last one to the
// same handle, gets one.
IoResult WriteLines(HANDLE handle, const void* data, std::size_t size) {
  static HANDLE last_handle = INVALID_HANDLE_VALUE;
  static bool after_cr = false;
  if (handle != last_handle) after_cr = false;
  last_handle = handle;
  std::string lines;
  lines.reserve(size + size / 32);
  for (const char* at = static_cast<const char*>(data), *end = at + size; at < end; ++at) {
    if (*at == '\n' && !after_cr) lines += '\r';
    lines += *at;
    after_cr = *at == '\r';
  }
  // All of it, or a failure: a part would not tell how much of `data`.
  auto write = [&](const void* from, std::size_t left) { return WriteOnce(handle, from, left); };
  WriteOutcome outcome = WriteAllThrough(lines.data(), lines.size(), write);
  if (!outcome.ok()) return {0, outcome.error};
  return {size, {}};
}

IoResult WriteText(HANDLE handle, const void* data, std::size_t size) {
  if (!IsConsole(handle)) return WriteLines(handle, data, size);
  std::size_t done = 0;
  while (done < size) {
    // Pieces that end where a character does.
    std::size_t piece = size - done < 0x4000 ? size - done : 0x4000;
    const char* from = static_cast<const char*>(data) + done;
    while (done + piece < size && (static_cast<unsigned char>(from[piece]) & 0xC0) == 0x80) {
      --piece;
    }
    std::wstring wide = Wide(from, static_cast<int>(piece));
    DWORD put = 0;
    if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr)) {
      return {done, done > 0 ? OsError{} : LastError()};
    }
    done += piece;
  }
  return {done, {}};
}

// The temporary file an interruption is to take away, or "".
wchar_t to_remove[kPathRoom];

BOOL WINAPI RemoveOnBreak(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    if (to_remove[0] != L'\0') DeleteFileW(to_remove);
  }
  return FALSE;  // and the system's own handling ends the process
}

BOOL WINAPI OnBreak(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    TerminateProcess(GetCurrentProcess(), 255);
  }
  return FALSE;
}

// The root of the disk that holds the open file, as GetDiskFreeSpace takes
// it ("C:\" or "\\server\share\"), from the path the system gives the file
// after every link and mounted folder on the way; "" when the system
// cannot tell, and then the current folder's disk is meant.
std::wstring DiskOf(HANDLE file) {
  wchar_t path[kPathRoom];
  DWORD length = GetFinalPathNameByHandleW(file, path, kPathRoom, VOLUME_NAME_DOS);
  if (length == 0 || length >= kPathRoom) return L"";
  std::wstring full(path, length);
  const std::wstring unc = L"\\\\?\\UNC\\";
  const std::wstring local = L"\\\\?\\";
  std::size_t end = std::wstring::npos;
  if (full.rfind(unc, 0) == 0) {
    std::size_t server = full.find(L'\\', unc.size());
    if (server != std::wstring::npos) end = full.find(L'\\', server + 1);
    if (end != std::wstring::npos) return L"\\\\" + full.substr(unc.size(), end + 1 - unc.size());
  } else if (full.rfind(local, 0) == 0) {
    end = full.find(L'\\', local.size());
    if (end != std::wstring::npos) return full.substr(local.size(), end + 1 - local.size());
  }
  return L"";
}

class WindowsOs final : public ToolOs {
 public:
  OpenResult OpenForReading(const char* name) override {
    // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it is
    // refused with access denied. Shared for writing and deleting too, so
    // that a list an editor holds open, or saves anew by a rename, is read
    // as it stands.
    return Opened(CreateFileW(SystemName(name).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  OpenResult OpenForRewriting(const char* name) override {
    made_.clear();
    std::wstring wide = SystemName(name);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS) {
      made_ = wide;
    }
    return Opened(handle);
  }

  OsError Cut(FileHandle file) override {
    // A device has nothing to cut.
    if (GetFileType(AsHandle(file)) != FILE_TYPE_DISK) return {};
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(AsHandle(file), start, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(AsHandle(file))) {
      return LastError();
    }
    return {};
  }

  void Abandon(FileHandle file) override {
    CloseHandle(AsHandle(file));
    if (!made_.empty()) DeleteFileW(made_.c_str());
    made_.clear();
  }

  OutputFile OpenOutput(const char* name) override {
    if (std::strcmp(name, "-") == 0) {
      return {reinterpret_cast<FileHandle>(GetStdHandle(STD_OUTPUT_HANDLE)), false, true, {}};
    }
    // NUL and CON are the devices they name, written as they are.
    HANDLE handle = CreateFileW(SystemName(name).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {kNoFile, false, false, LastError()};
    bool created = GetLastError() != ERROR_ALREADY_EXISTS && GetFileType(handle) == FILE_TYPE_DISK;
    return {reinterpret_cast<FileHandle>(handle), created, false, {}};
  }

  OsError Describe(FileHandle file, PathFacts& facts) override {
    facts = PathFacts{};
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

  // In characters of UTF-16; a UTF-8 name of that many bytes fits surely.
  std::size_t LongestName(const char*) override { return 255; }

  OpenResult CreateTemporary(const char* folder, const char* prefix, const char* suffix,
                             char* name, std::size_t size) override {
    static bool caught = false;
    if (!caught) SetConsoleCtrlHandler(RemoveOnBreak, TRUE);
    caught = true;
    for (int attempt = 0; attempt < 100; ++attempt) {
      unsigned random = 0;
      rand_s(&random);
      if (std::snprintf(name, size, "%s%s%06x%s", folder, prefix, random & 0xFFFFFF, suffix) >=
          static_cast<int>(size)) {
        return {kNoFile, OsError{ERROR_FILENAME_EXCED_RANGE}};
      }
      std::wstring wide = SystemName(name);
      if (wide.size() + 1 > kPathRoom) return {kNoFile, OsError{ERROR_FILENAME_EXCED_RANGE}};
      // Shared for deletion, so that a break can remove it while it is open.
      HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        std::memcpy(to_remove, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        return Opened(handle);
      }
      if (GetLastError() != ERROR_FILE_EXISTS) return {kNoFile, LastError()};
    }
    return {kNoFile, OsError{ERROR_FILE_EXISTS}};
  }

  void KeepOnInterrupt() override { to_remove[0] = L'\0'; }

  OsError Rename(const char* from, const char* to) override {
    // The move returns once the new name is on the disk.
    if (!MoveFileExW(SystemName(from).c_str(), SystemName(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastError();
    }
    return {};
  }

  OsError Remove(const char* name) override {
    if (!DeleteFileW(SystemName(name).c_str())) return LastError();
    return {};
  }

  // A file has attributes here, read-only, hidden, system, and no mode.
  OsError Inspect(const char* name, PathFacts& facts) override {
    facts = PathFacts{};
    std::wstring wide = SystemName(name);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) return {};
      return OsError{static_cast<int>(error)};
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      facts.kind = PathFacts::Kind::kFolder;
      return {};
    }
    facts.attributes = data.dwFileAttributes;
    facts.marked_read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // Opened for no access at all, which a file that is read-only or that
    // another program holds still allows, to read what it is.
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
                                              FILE_ATTRIBUTE_ARCHIVE |
                                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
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
    if (!ReadFile(AsHandle(file), buffer, static_cast<DWORD>(size), &got, nullptr)) {
      // The writer of a pipe closing is the end of the data, not a fault.
      if (GetLastError() == ERROR_BROKEN_PIPE) return {0, {}};
      return {0, LastError()};
    }
    return {got, {}};
  }

  IoResult WriteBlocks(FileHandle file, const Block* blocks, std::size_t count) override {
    // Windows has no gathered write for ordinary files.
    return WriteBlocksOneByOne(blocks, count, [&](const void* data, std::size_t size) {
      return WriteOnce(AsHandle(file), data, size);
    });
  }

  OsError Close(FileHandle file) override {
    if (!CloseHandle(AsHandle(file))) return LastError();
    return {};
  }

  FileHandle StandardInput() override {
    return reinterpret_cast<FileHandle>(GetStdHandle(STD_INPUT_HANDLE));
  }

  bool IsTerminal(StandardStream stream) override { return IsConsole(StandardHandle(stream)); }

  Device DeviceOn(StandardStream stream) override {
    return DeviceOf(reinterpret_cast<FileHandle>(StandardHandle(stream)));
  }

  // The console turns bytes into characters of its code page before any
  // terminal sees them: in every code page but UTF-8, 80h to 9Fh are
  // letters (ü é â ä ...), never C1.
  Device DeviceOf(FileHandle file) override {
    if (!IsConsole(AsHandle(file))) return Device::kNone;
    return GetConsoleOutputCP() == CP_UTF8 ? Device::kUtf8 : Device::kControls;
  }

  // Asked of the open file: the disk is the one its name leads to, through
  // links and mounted folders, rather than the current folder's.
  std::uint32_t RoomFor(FileHandle file) override {
    HANDLE handle = AsHandle(file);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
      return kUnknownRoom;
    }
    std::wstring root = DiskOf(handle);
    ULARGE_INTEGER available, total, free;
    DWORD per_cluster, bytes_per_sector, free_clusters, clusters;
    const wchar_t* at = root.empty() ? nullptr : root.c_str();
    if (!GetDiskFreeSpaceExW(at, &available, &total, &free) ||
        !GetDiskFreeSpaceW(at, &per_cluster, &bytes_per_sector, &free_clusters, &clusters)) {
      return kUnknownRoom;
    }
    std::uint64_t room = available.QuadPart;
    std::uint64_t cluster = static_cast<std::uint64_t>(per_cluster) * bytes_per_sector;
    // Cutting the file gives back its clusters, unless it has other names.
    if (info.nNumberOfLinks == 1 && cluster > 0) {
      std::uint64_t size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
      room += (size + cluster - 1) / cluster * cluster;
    }
    return room < kUnknownRoom ? static_cast<std::uint32_t>(room) : kUnknownRoom - 1;
  }

  // A break ends the process through its console handler.
  void PollBreak() override {}

  IoResult WriteStdout(const void* data, std::size_t size) override {
    return WriteOnce(GetStdHandle(STD_OUTPUT_HANDLE), data, size);
  }

  IoResult WriteStdoutText(const void* data, std::size_t size) override {
    return WriteText(GetStdHandle(STD_OUTPUT_HANDLE), data, size);
  }

  IoResult WriteStderr(const void* data, std::size_t size) override {
    return WriteText(GetStdHandle(STD_ERROR_HANDLE), data, size);
  }

  void* Allocate(std::size_t size) override { return std::malloc(size); }
  void Release(void* block) override { std::free(block); }

  void CatchBreak() override { SetConsoleCtrlHandler(OnBreak, TRUE); }

  // Names are case-insensitive: a name is one file in any case.
  std::vector<std::string> CaseVariants(const char*) override { return {}; }

  const char* EndOfInputKeys() override { return "Ctrl-Z and Enter"; }

  bool TakesSlashQuestion() override { return true; }

  std::string ErrorText(OsError error) override {
    wchar_t text[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(error.code), 0, text,
                                  sizeof text / sizeof *text, nullptr);
    // The system's text ends in a full stop and CR LF.
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' ||
                          text[length - 1] == L'.' || text[length - 1] == L' ')) {
      --length;
    }
    if (length == 0) return "error " + std::to_string(error.code);
    return Narrow(text, static_cast<int>(length));
  }

  [[noreturn]] void Exit(int status) override { ExitProcess(static_cast<UINT>(status)); }

 private:
  // The name of the file the last OpenForRewriting made, or "".
  std::wstring made_;
};

}  // namespace

int ExitCodeFor(OsError error, Transfer transfer) {
  switch (error.code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return error.code;  // the MS-DOS numbers: 2, 3, 4, 5, 19, 32 and 33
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

std::vector<std::string> CommandLineArguments(int, char**) {
  // The arguments as the user typed them, whatever the ANSI code page.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide != nullptr && i < count; ++i) arguments.push_back(Narrow(wide[i]));
  if (wide != nullptr) LocalFree(wide);
  return arguments;
}

ToolOs& NativeToolOs() {
  static WindowsOs os;
  return os;
}

}  // namespace platform
