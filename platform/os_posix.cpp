// The operating system on Linux and other POSIX systems.
//
// The two file names are MS-DOS names, where letter case does not matter.
// Lists copied from DOS media often arrive as `bbslist.dat`, so a name that
// does not exist as written is looked up once more, ignoring ASCII letter
// case, among the entries of the current directory.
#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/os_posix_calls.h"
#include "platform/os_posix_paths.h"
#include "platform/tool_os.h"

namespace platform {
namespace {

using posix::LastError;
using posix::OpenRetrying;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

// Calls `visit` with each entry of the current directory whose name
// differs from `name` only in ASCII letter case.
template <class Visit>
void ForEachCaseVariant(const char* name, Visit&& visit) {
  DIR* dir = opendir(".");
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, name) != 0 && SameIgnoringCase(entry->d_name, name)) {
      visit(entry->d_name);
    }
  }
  closedir(dir);
}

// Finds the one entry of the current directory whose name differs from
// `name` only in ASCII letter case. Returns false when there is none, or more
// than one, so that an ambiguous folder never picks a file by chance.
bool FindCaseVariant(const char* name, char (&found)[NAME_MAX + 1]) {
  int matches = 0;
  ForEachCaseVariant(name, [&](const char* variant) {
    if (++matches == 1) std::strcpy(found, variant);
  });
  return matches == 1;
}

// Opens `name` as written or, when that does not exist, its one case variant.
int OpenAnyCase(const char* name, int flags) {
  int fd = OpenRetrying(name, flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  char variant[NAME_MAX + 1];
  if (!FindCaseVariant(name, variant)) {
    errno = ENOENT;
    return -1;
  }
  return OpenRetrying(variant, flags);
}

void OnBreak(int) { _exit(255); }

// Whether the locale that the terminal is read in is UTF-8, as LC_ALL,
// LC_CTYPE and LANG tell it, the first one set: there bytes 80h to 9Fh are
// parts of characters, and elsewhere controls that a terminal acts on.
bool Utf8Locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string lower;
    for (const char* c = value; *c != '\0'; ++c) lower += AsciiLower(*c);
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
  }
  return false;
}

int StreamFd(StandardStream stream) {
  return stream == StandardStream::kInput    ? STDIN_FILENO
         : stream == StandardStream::kOutput ? STDOUT_FILENO
                                             : STDERR_FILENO;
}

IoResult WriteTo(int fd, const void* data, std::size_t size) {
  ssize_t put;
  do {
    put = write(fd, data, size);
  } while (put < 0 && errno == EINTR);
  if (put < 0) return {0, LastError()};
  return {static_cast<std::size_t>(put), {}};
}

class PosixOs final : public ToolOs {
 public:
  PosixOs() {
#ifdef __GLIBC__
    // A full table and its 512 entries take about 270 KiB. Growing the heap
    // by 1 MiB at a time gets them with one system call instead of five;
    // pages that are never touched cost no memory. The memory is released
    // just before the process ends, so giving it back to the system would
    // be one more call for nothing.
    mallopt(M_TOP_PAD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
  }

  OpenResult OpenForReading(const char* name) override {
    int fd = OpenAnyCase(name, O_RDONLY);
    if (fd < 0) return {kNoFile, LastError()};
    // A folder opens for reading on Linux, but it is no list.
    struct stat info;
    OsError error;
    if (fstat(fd, &info) != 0) {
      error = LastError();
    } else if (S_ISDIR(info.st_mode)) {
      error = OsError{EISDIR};
    } else {
      return {fd, {}};
    }
    close(fd);
    return {kNoFile, error};
  }

  OpenResult OpenForRewriting(const char* name) override {
    made_ = nullptr;
    int fd = OpenAnyCase(name, O_WRONLY);
    if (fd < 0 && errno == ENOENT) {
      // Made where nothing stands, and then ours to take away again; a
      // link that leads to nothing is followed, as the system creates
      // through it.
      fd = OpenRetrying(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (fd >= 0) {
        made_ = name;
      } else if (errno == EEXIST) {
        fd = OpenRetrying(name, O_WRONLY | O_CREAT, 0666);
      }
    }
    if (fd < 0) return {kNoFile, LastError()};
    return {fd, {}};
  }

  OsError Cut(FileHandle file) override {
    int done;
    do {
      done = ftruncate(static_cast<int>(file), 0);
    } while (done != 0 && errno == EINTR);
    // A device or a FIFO, which is no regular file, has nothing to cut.
    return done == 0 || errno == EINVAL ? OsError{} : LastError();
  }

  void Abandon(FileHandle file) override {
    close(static_cast<int>(file));
    if (made_ != nullptr) unlink(made_);
    made_ = nullptr;
  }

  OutputFile OpenOutput(const char* name) override { return posix::OpenOutput(name); }

  OsError Describe(FileHandle file, PathFacts& facts) override {
    return posix::Describe(static_cast<int>(file), facts);
  }

  OsError PathOf(FileHandle file, const char* name, char* out, std::size_t size) override {
    return posix::PathOf(static_cast<int>(file), name, out, size);
  }

  OsError UnsafeLink(const char* name, char* out, std::size_t size) override {
    return posix::UnsafeLink(name, out, size);
  }

  WriteRefusal RefusalOf(OsError error) override {
    switch (error.code) {
      case EISDIR: return WriteRefusal::kFolder;
      case EACCES:
      case EPERM: return WriteRefusal::kNoAccess;
      case EROFS: return WriteRefusal::kReadOnlySystem;
      case ENXIO: return WriteRefusal::kNoReader;
      case ETXTBSY: return WriteRefusal::kInUse;
      default: return WriteRefusal::kOther;
    }
  }

  std::size_t LongestName(const char* folder) override { return posix::LongestName(folder); }

  OpenResult CreateTemporary(const char* folder, const char* prefix, const char* suffix,
                             char* name, std::size_t size) override {
    return posix::CreateTemporary(folder, prefix, suffix, name, size);
  }

  void KeepOnInterrupt() override { posix::KeepOnInterrupt(); }

  OsError Rename(const char* from, const char* to) override {
    if (rename(from, to) != 0) return LastError();
    return {};
  }

  OsError Remove(const char* name) override {
    if (unlink(name) != 0) return LastError();
    return {};
  }

  OsError Inspect(const char* name, PathFacts& facts) override {
    return posix::Inspect(name, facts);
  }

  OsError CopyAccess(FileHandle file, const PathFacts& facts) override {
    return posix::CopyAccess(static_cast<int>(file), facts);
  }

  OsError Flush(FileHandle file) override { return posix::Flush(static_cast<int>(file)); }

  OsError FlushFolder(const char* folder) override { return posix::FlushFolder(folder); }

  IoResult Read(FileHandle file, void* buffer, std::size_t size) override {
    ssize_t got;
    do {
      got = read(static_cast<int>(file), buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return {0, LastError()};
    return {static_cast<std::size_t>(got), {}};
  }

  IoResult WriteBlocks(FileHandle file, const Block* blocks,
                       std::size_t count) override {
    constexpr std::size_t kMaxVectors = 1024;  // IOV_MAX on Linux
    iovec vectors[kMaxVectors];
    if (count > kMaxVectors) count = kMaxVectors;
    for (std::size_t i = 0; i < count; ++i) {
      vectors[i].iov_base = const_cast<void*>(blocks[i].data);
      vectors[i].iov_len = blocks[i].size;
    }
    ssize_t put;
    do {
      put = writev(static_cast<int>(file), vectors, static_cast<int>(count));
    } while (put < 0 && errno == EINTR);
    if (put < 0) return {0, LastError()};
    return {static_cast<std::size_t>(put), {}};
  }

  OsError Close(FileHandle file) override {
    // Linux releases the descriptor even when close is interrupted, so
    // EINTR is no failure and a retry could close someone else's file.
    if (close(static_cast<int>(file)) != 0 && errno != EINTR) {
      return LastError();
    }
    return {};
  }

  FileHandle StandardInput() override { return STDIN_FILENO; }

  Device DeviceOn(StandardStream stream) override { return DeviceOf(StreamFd(stream)); }

  // A terminal reads in the character set of the locale: a pseudo-terminal
  // and a serial line alike. Other devices (/dev/null, a printer's) take
  // the bytes they are given.
  Device DeviceOf(FileHandle file) override {
    if (isatty(static_cast<int>(file)) != 1) return Device::kNone;
    return Utf8Locale() ? Device::kUtf8 : Device::kEightBit;
  }

  // Asked of the open file rather than of its name or the folder: the
  // file system is the one the name's links lead to, and the file is as
  // the open left it, copied up into an overlay's own layer, say, where
  // its blocks are the writer's to free.
  std::uint32_t RoomFor(FileHandle file) override {
    int fd = static_cast<int>(file);
    struct stat old;
    struct statvfs disk;
    if (fstat(fd, &old) != 0 || !S_ISREG(old.st_mode) || fstatvfs(fd, &disk) != 0) {
      return kUnknownRoom;
    }
    // Root may take the blocks kept for it; others may not.
    std::uint64_t room = static_cast<std::uint64_t>(geteuid() == 0 ? disk.f_bfree : disk.f_bavail) *
                         disk.f_frsize;
    // Cutting the file gives back its blocks, unless it has other names.
    if (old.st_nlink == 1) room += static_cast<std::uint64_t>(old.st_blocks) * 512;
    return room < kUnknownRoom ? static_cast<std::uint32_t>(room) : kUnknownRoom - 1;
  }

  // A break ends the process by its signal.
  void PollBreak() override {}

  bool IsTerminal(StandardStream stream) override { return isatty(StreamFd(stream)) == 1; }

  IoResult WriteStdout(const void* data, std::size_t size) override {
    return WriteTo(STDOUT_FILENO, data, size);
  }

  IoResult WriteStderr(const void* data, std::size_t size) override {
    return WriteTo(STDERR_FILENO, data, size);
  }

  // Text is bytes to a terminal here too: it reads UTF-8 where the user
  // reads UTF-8.
  IoResult WriteStdoutText(const void* data, std::size_t size) override {
    return WriteTo(STDOUT_FILENO, data, size);
  }

  void* Allocate(std::size_t size) override { return std::malloc(size); }
  void Release(void* block) override { std::free(block); }

  void CatchBreak() override {
    struct sigaction action {};
    action.sa_handler = OnBreak;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    // A closed standard output must show up as an error code on the next
    // write, not as a silent death.
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, nullptr);
  }

  [[noreturn]] void Exit(int status) override { _exit(status); }

  std::string ErrorText(OsError error) override { return std::strerror(error.code); }

  std::vector<std::string> CaseVariants(const char* name) override {
    std::vector<std::string> variants;
    ForEachCaseVariant(name, [&](const char* variant) { variants.emplace_back(variant); });
    std::sort(variants.begin(), variants.end());
    return variants;
  }

  const char* EndOfInputKeys() override { return "Ctrl-D"; }

  bool TakesSlashQuestion() override { return false; }

 private:
  // The name of the file the last OpenForRewriting made, or nullptr.
  const char* made_ = nullptr;
};

}  // namespace

int ExitCodeFor(OsError error, Transfer transfer) {
  switch (error.code) {
    case ENOENT:
      return 2;  // file not found
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;  // path not found
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;  // access denied
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;  // disk full, which MS-DOS reports as a short write
    default:
      return transfer == Transfer::kRead ? 30 : 29;  // read or write fault
  }
}

std::size_t FolderPartLength(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? static_cast<std::size_t>(slash - path) + 1 : 0;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

ToolOs& NativeToolOs() {
  static PosixOs os;
  return os;
}

}  // namespace platform
