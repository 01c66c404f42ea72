#include "platform/os_posix_paths.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/os_posix_calls.h"

namespace platform::posix {
namespace {

// The temporary file an interruption is to take away, or "".
char to_remove[kPathRoom];

void RemoveThenEnd(int signal_number) {
  if (to_remove[0] != '\0') unlink(to_remove);
  // The handler was reset to the default; raised again, the signal ends
  // the process as it would have without one.
  raise(signal_number);
}

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

void BlockInterruptions(bool block, sigset_t& before) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kInterruptions) sigaddset(&set, signal_number);
  sigprocmask(block ? SIG_BLOCK : SIG_SETMASK, block ? &set : &before, block ? &before : nullptr);
}

void CatchInterruptions() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  struct sigaction action {};
  action.sa_handler = RemoveThenEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kInterruptions) {
    struct sigaction old {};
    sigaction(signal_number, nullptr, &old);
    // A signal ignored by whoever started the program stays ignored.
    if (old.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
}

bool Append(char* out, std::size_t size, std::size_t& used, const char* text) {
  std::size_t length = std::strlen(text);
  if (used + length + 1 > size) return false;
  std::memcpy(out + used, text, length + 1);
  used += length;
  return true;
}

}  // namespace

namespace {

void FactsOf(const struct stat& info, PathFacts& facts) {
  if (S_ISREG(info.st_mode)) {
    facts.kind = PathFacts::Kind::kRegular;
  } else if (S_ISDIR(info.st_mode)) {
    facts.kind = PathFacts::Kind::kFolder;
  } else {
    facts.kind = PathFacts::Kind::kOther;
  }
  facts.mode = info.st_mode & 07777;
  facts.owner = info.st_uid;
  facts.group = info.st_gid;
  facts.links = info.st_nlink;
  facts.size = static_cast<std::uint64_t>(info.st_size);
}

// The descriptor of a stream the process holds that `name` names, or -1.
int StreamNamed(const char* name) {
  if (std::strcmp(name, "-") == 0 || std::strcmp(name, "/dev/stdout") == 0) return 1;
  if (std::strcmp(name, "/dev/stderr") == 0) return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    std::size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) continue;
    const char* digits = name + length;
    std::size_t count = std::strspn(digits, "0123456789");
    if (count == 0 || count > 9 || digits[count] != '\0') return -1;
    int fd = std::atoi(digits);
    return fcntl(fd, F_GETFD) != -1 ? fd : -1;
  }
  return -1;
}

// How long a FIFO that nobody reads yet is waited for: long enough for a
// reader started just before, never for ever.
constexpr int kReaderWaits = 200;
constexpr long kReaderWaitNs = 10 * 1000 * 1000;

}  // namespace

OsError Inspect(const char* name, PathFacts& facts) {
  facts = PathFacts{};
  struct stat info;
  if (stat(name, &info) != 0) {
    if (errno != ENOENT) return LastError();
    mode_t mask = umask(0);
    umask(mask);
    facts.mode = 0666 & ~mask;
    return {};
  }
  FactsOf(info, facts);
  return {};
}

OutputFile OpenOutput(const char* name) {
  if (int stream = StreamNamed(name); stream >= 0) return {stream, false, true, {}};
  // Not blocking, so that a FIFO does not hold the open; without cutting,
  // so that a refusal later leaves the file as it was.
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
  bool created = false;
  for (int waits = 0;; ++waits) {
    fd = OpenRetrying(name, kFlags);
    if (fd >= 0 || errno != ENXIO || waits == kReaderWaits) break;
    struct timespec pause {0, kReaderWaitNs};
    nanosleep(&pause, nullptr);
  }
  if (fd < 0 && errno == ENOENT) {
    // Nothing there, or a link that leads to nothing: made where the
    // system's following of the name leads.
    fd = OpenRetrying(name, kFlags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) fd = OpenRetrying(name, kFlags | O_CREAT, 0666);
    created = fd >= 0;
  }
  if (fd < 0) return {kNoFile, false, false, LastError()};
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {fd, created, false, {}};
}

OsError Describe(int fd, PathFacts& facts) {
  facts = PathFacts{};
  struct stat info;
  if (fstat(fd, &info) != 0) return LastError();
  FactsOf(info, facts);
  return {};
}

OsError PathOf(int fd, const char* name, char* out, std::size_t size) {
  struct stat opened;
  if (fstat(fd, &opened) != 0) return LastError();
  auto names_it = [&](const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && info.st_dev == opened.st_dev && info.st_ino == opened.st_ino;
  };
  // A name that is no link names the file as the user gave it: a rename
  // there replaces that file.
  struct stat given;
  if (lstat(name, &given) == 0 && !S_ISLNK(given.st_mode) && names_it(name)) {
    if (std::strlen(name) + 1 > size) return OsError{ENAMETOOLONG};
    std::strcpy(out, name);
    return {};
  }
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  ssize_t got = readlink(proc, out, size - 1);
  if (got > 0 && out[0] == '/') {
    out[got] = '\0';
    if (names_it(out)) return {};
  }
  // Without /proc, the path resolved again, which must still be the file.
  char resolved[PATH_MAX];
  if (realpath(name, resolved) == nullptr) return LastError();
  if (std::strlen(resolved) + 1 > size) return OsError{ENAMETOOLONG};
  std::strcpy(out, resolved);
  return names_it(out) ? OsError{} : OsError{ESTALE};
}

OsError UnsafeLink(const char* name, char* out, std::size_t size) {
  out[0] = '\0';
  // The path walked so far, without a slash at its end, and what is left.
  std::string done = name[0] == '/' ? "" : ".";
  std::string rest = name;
  for (int hops = 0; !rest.empty();) {
    std::size_t slash = rest.find('/');
    std::string part = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      std::size_t up = done.rfind('/');
      done = up == std::string::npos || up == 0 ? (done.starts_with("/") ? "" : done + "/..")
                                               : done.substr(0, up);
      continue;
    }
    std::string path = done + "/" + part;
    struct stat link;
    if (lstat(path.c_str(), &link) != 0) return errno == ENOENT ? OsError{} : LastError();
    if (!S_ISLNK(link.st_mode)) {
      done = path;
      continue;
    }
    struct stat folder;
    if (stat(done.empty() ? "/" : done.c_str(), &folder) != 0) return LastError();
    if ((folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) && link.st_uid != folder.st_uid &&
        link.st_uid != geteuid()) {
      if (path.size() + 1 > size) return OsError{ENAMETOOLONG};
      std::memcpy(out, path.c_str(), path.size() + 1);
      return {};
    }
    if (++hops > 40) return OsError{ELOOP};
    char target[kPathRoom];
    ssize_t got = readlink(path.c_str(), target, sizeof target - 1);
    if (got < 0) return LastError();
    target[got] = '\0';
    rest = std::string(target) + (rest.empty() ? "" : "/" + rest);
    if (target[0] == '/') done = "";
  }
  return {};
}

std::size_t LongestName(const char* folder) {
  long longest = pathconf(folder[0] != '\0' ? folder : ".", _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

OpenResult CreateTemporary(const char* folder, const char* prefix, const char* suffix,
                           char* name, std::size_t size) {
  std::size_t used = 0;
  name[0] = '\0';
  if (!Append(name, size, used, folder) || !Append(name, size, used, prefix) ||
      !Append(name, size, used, "XXXXXX") || !Append(name, size, used, suffix)) {
    return {kNoFile, OsError{ENAMETOOLONG}};
  }
  CatchInterruptions();
  sigset_t before;
  BlockInterruptions(true, before);
  int fd = mkostemps(name, static_cast<int>(std::strlen(suffix)), O_CLOEXEC);
  OsError error = fd < 0 ? LastError() : OsError{};
  if (fd >= 0) std::memcpy(to_remove, name, std::strlen(name) + 1);
  BlockInterruptions(false, before);
  if (fd < 0) return {kNoFile, error};
  return {fd, {}};
}

void KeepOnInterrupt() {
  sigset_t before;
  BlockInterruptions(true, before);
  to_remove[0] = '\0';
  BlockInterruptions(false, before);
}

OsError CopyAccess(int fd, const PathFacts& facts) {
  if (facts.owner >= 0 && fchown(fd, static_cast<uid_t>(facts.owner),
                                 static_cast<gid_t>(facts.group)) != 0) {
    // Not the owner, then perhaps the group, which a member may give.
    fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(facts.group));
  }
  if (fchmod(fd, static_cast<mode_t>(facts.mode)) != 0) return LastError();
  return {};
}

OsError Flush(int fd) {
  int done;
  do {
    done = fsync(fd);
  } while (done != 0 && errno == EINTR);
  return done == 0 ? OsError{} : LastError();
}

OsError FlushFolder(const char* folder) {
  int fd = open(folder[0] != '\0' ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  OsError error = Flush(fd);
  close(fd);
  // Some file systems keep no folder to flush.
  if (error.code == EINVAL || error.code == ENOTSUP) return {};
  return error;
}

}  // namespace platform::posix
