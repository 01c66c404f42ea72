// The operating-system services the converter needs, behind one small
// interface: plain files in the current directory, standard output, heap
// memory, the exit status and the keyboard break. The program reaches the
// operating system only through the Os that CurrentOs() returns, so tests can
// put a double in its place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The operating system's own error number (errno, or GetLastError() on
// Windows); 0 means success.
struct OsError {
  int code = 0;
  bool ok() const { return code == 0; }
};

// Which way the data was moving when an operation failed: the exit code of an
// error that has no code of its own is a read fault or a write fault.
enum class Transfer { kRead, kWrite };

// Maps an operating-system error to the run's exit code, which is 1 to 255
// and uses the MS-DOS numbers wherever an equivalent exists.
int ExitCodeFor(OsError error, Transfer transfer);

// The exit code of a write that stored fewer bytes than it was given, as
// MS-DOS reports a full disk.
inline constexpr int kShortWriteCode = 101;

// How many bytes of `path` name its folder, with the separator behind it:
// 0 for a name in the current folder.
std::size_t FolderPartLength(const char* path);

using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

struct OpenResult {
  FileHandle file = kNoFile;
  OsError error;
};

struct IoResult {
  std::size_t bytes = 0;
  OsError error;
};

// One contiguous piece of a gathered write.
struct Block {
  const void* data;
  std::size_t size;
};

// The three streams a program starts with.
enum class StandardStream : std::uint8_t { kInput, kOutput, kError };

// Room for a path the system gives back, its terminating zero included.
inline constexpr std::size_t kPathRoom = 4096;

// What stands at a path.
struct PathFacts {
  enum class Kind : std::uint8_t { kMissing, kRegular, kFolder, kOther };
  Kind kind = Kind::kMissing;
  // The permissions, as the system keeps them; for a missing file, the
  // ones a new file gets.
  std::uint32_t mode = 0;
  std::int64_t owner = -1;  // -1 where the system has none to give
  std::int64_t group = -1;
  std::uint64_t links = 0;  // the names the file has
  bool writable = false;    // whether this process may write it
};

class Os {
 public:
  virtual ~Os() = default;

  // Opens an existing regular file for reading only. A folder is refused.
  virtual OpenResult OpenForReading(const char* name) = 0;
  // Opens a file for writing, cut to zero length, creating it if missing.
  virtual OpenResult CreateForWriting(const char* name) = 0;
  // Opens an existing file for writing as it is, without creating or
  // cutting it: a device or a FIFO.
  virtual OpenResult OpenForWritingAsIs(const char* name) = 0;
  // Creates a new file for writing in `folder` ("" for the current one),
  // with a name that begins with `prefix`, ends with `suffix` and that no
  // other program can foresee; writes the whole name into the `size` bytes
  // at `name`. The name is removed if the program is interrupted
  // (SIGINT, SIGTERM or SIGHUP, or Ctrl-C on Windows) before KeepOnInterrupt.
  virtual OpenResult CreateTemporary(const char* folder, const char* prefix,
                                     const char* suffix, char* name, std::size_t size) = 0;
  // Leaves the last file CreateTemporary made in place if the program is
  // interrupted from now on.
  virtual void KeepOnInterrupt() = 0;
  // Gives file `from` the name `to` in one step, replacing a file of that
  // name: a reader sees the old file or the new one, never a mix.
  virtual OsError Rename(const char* from, const char* to) = 0;
  virtual OsError Remove(const char* name) = 0;
  // Tells what stands at `name`, following symbolic links.
  virtual OsError Inspect(const char* name, PathFacts& facts) = 0;
  // The path that `name` leads to once each symbolic link on the way is
  // followed, into the `size` bytes at `out`; the path need not exist.
  virtual OsError FollowLinks(const char* name, char* out, std::size_t size) = 0;
  // Gives `file` the permissions of `facts`, and their owner and group as
  // far as the process may set them.
  virtual OsError CopyAccess(FileHandle file, const PathFacts& facts) = 0;
  // Makes what was written to `file` reach the disk.
  virtual OsError Flush(FileHandle file) = 0;
  // Makes the names in `folder` ("" for the current one) reach the disk,
  // where the system offers that.
  virtual OsError FlushFolder(const char* folder) = 0;
  // Reads up to `size` bytes; 0 bytes and no error means the end of the file.
  virtual IoResult Read(FileHandle file, void* buffer, std::size_t size) = 0;
  // Writes the blocks in order in as few calls as the system allows. May
  // store fewer bytes than given; the caller continues with the rest.
  virtual IoResult WriteBlocks(FileHandle file, const Block* blocks,
                               std::size_t count) = 0;
  virtual OsError Close(FileHandle file) = 0;
  // Standard input, for reading; it is not closed.
  virtual FileHandle StandardInput() = 0;
  // Whether `stream` is a terminal (a console) that a person types at or
  // reads, rather than a file or a pipe.
  virtual bool IsTerminal(StandardStream stream) = 0;
  // Writes to standard output; may store fewer bytes than given.
  virtual IoResult WriteStdout(const void* data, std::size_t size) = 0;
  // Writes to standard error; may store fewer bytes than given.
  virtual IoResult WriteStderr(const void* data, std::size_t size) = 0;
  // Returns nullptr when the memory cannot be had; never throws.
  virtual void* Allocate(std::size_t size) = 0;
  virtual void Release(void* block) = 0;
  // Arranges that a keyboard break ends the process at once with status 255
  // and no message.
  virtual void CatchBreak() = 0;
  // Ends the process with `status`.
  [[noreturn]] virtual void Exit(int status) = 0;
};

// The operating system the program talks to: the native one unless a test
// has put another in its place with UseOs.
Os& CurrentOs();
// Puts `os` in place of the native operating system; nullptr restores it.
void UseOs(Os* os);
Os& NativeOs();

// Ends the process through the current operating system.
[[noreturn]] void EndProcess(int status);

}  // namespace platform
