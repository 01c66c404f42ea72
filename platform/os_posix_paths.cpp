#include "platform/os_posix_paths.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::posix {
namespace {

OsError LastError() { return OsError{errno}; }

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
  facts.writable = faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0;
  return {};
}

OsError FollowLinks(const char* name, char* out, std::size_t size) {
  std::size_t length = std::strlen(name);
  if (length + 1 > size) return OsError{ENAMETOOLONG};
  std::memcpy(out, name, length + 1);
  for (int hops = 0;; ++hops) {
    struct stat info;
    if (lstat(out, &info) != 0) return errno == ENOENT ? OsError{} : LastError();
    if (!S_ISLNK(info.st_mode)) return {};
    if (hops == 40) return OsError{ELOOP};
    char target[kPathRoom];
    ssize_t got = readlink(out, target, sizeof target - 1);
    if (got < 0) return LastError();
    target[got] = '\0';
    // A relative target is relative to the folder that holds the link.
    std::size_t used = 0;
    if (target[0] != '/') {
      const char* slash = std::strrchr(out, '/');
      used = slash != nullptr ? static_cast<std::size_t>(slash - out) + 1 : 0;
    }
    out[used] = '\0';
    if (!Append(out, size, used, target)) return OsError{ENAMETOOLONG};
  }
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
