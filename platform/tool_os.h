// What the companion programs (the dump, the check and the import) ask of
// the operating system beyond what the converter needs: standard input and
// error, saving a file as a careful editor does, the system's words for a
// failure and the names a name may have meant. Platforms that run only the
// converter, MS-DOS, have none of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os.h"

namespace platform {

// Room for a path the system gives back, its terminating zero included.
inline constexpr std::size_t kPathRoom = 4096;

// How many bytes of `path` name its folder, with the separator behind it:
// 0 for a name in the current folder.
std::size_t FolderPartLength(const char* path);

// What stands at a path, or what a file opened is.
struct PathFacts {
  enum class Kind : std::uint8_t { kMissing, kRegular, kFolder, kOther };
  Kind kind = Kind::kMissing;
  // The POSIX permissions; for a missing file, the ones a new file gets;
  // 0 where the system has none.
  std::uint32_t mode = 0;
  std::uint32_t attributes = 0;  // Windows' own: read-only, hidden, system
  bool marked_read_only = false;  // marked so, as Windows and MS-DOS mark files
  std::int64_t owner = -1;       // -1 where the system has none to give
  std::int64_t group = -1;
  std::uint64_t links = 0;  // the names the file has
  std::uint64_t size = 0;
};

// A file opened to take a companion's output.
struct OutputFile {
  FileHandle file = kNoFile;
  bool created = false;  // the open made it: nothing stood there before
  bool stream = false;   // a stream the process holds, written as it is, not closed
  OsError error;
};

// What a failure to open a file for writing means, for the words a person
// gets.
enum class WriteRefusal : std::uint8_t {
  kOther,
  kFolder,          // it is a folder
  kNoAccess,        // this process may not write it
  kReadOnlySystem,  // it is on a file system that is mounted read-only
  kNoReader,        // a FIFO that no program reads
  kInUse,           // another program holds it so that nobody else may write it
};

class ToolOs : public Os {
 public:
  // Standard input, for reading; it is not closed.
  virtual FileHandle StandardInput() = 0;
  // Writes UTF-8 text to standard output, as WriteStderr writes it: a
  // console gets its characters, whatever the console's code page, and a
  // file or a pipe its bytes. May store fewer bytes than given.
  virtual IoResult WriteStdoutText(const void* data, std::size_t size) = 0;
  // The device that the open `file` reaches, as DeviceOn tells it of a
  // stream.
  virtual Device DeviceOf(FileHandle file) = 0;
  // Opens `name` for writing as the system follows its symbolic links,
  // with their own rules, without cutting what is there; creates a regular
  // file when nothing stands there (then `created`). A FIFO that no program
  // reads yet is waited for a moment, never for ever. A name of a stream
  // the process holds open already ("-" and /dev/stdout for standard
  // output, /dev/stderr, /dev/fd/N) gives that stream, with `stream` set.
  virtual OutputFile OpenOutput(const char* name) = 0;
  // Tells what the open `file` is.
  virtual OsError Describe(FileHandle file, PathFacts& facts) = 0;
  // The path of the regular file `file`, which was opened through `name`,
  // into the `size` bytes at `out`: the file its links led to. Fails unless
  // the path surely names that very file.
  virtual OsError PathOf(FileHandle file, const char* name, char* out, std::size_t size) = 0;
  // Writes into `out` the first symbolic link on the way of `name` that
  // lies in a sticky folder anyone may write and belongs to neither that
  // folder's owner nor this process: the system's rule for such folders
  // forbids following it, and it is kept whatever the host is set to. An
  // empty `out` when there is none.
  virtual OsError UnsafeLink(const char* name, char* out, std::size_t size) = 0;
  // What the failure `error` of OpenOutput means.
  virtual WriteRefusal RefusalOf(OsError error) = 0;
  // The longest name a file in `folder` ("" for the current one) may have,
  // in bytes.
  virtual std::size_t LongestName(const char* folder) = 0;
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
  // Gives `file` the permissions of `facts`, and their owner and group as
  // far as the process may set them.
  virtual OsError CopyAccess(FileHandle file, const PathFacts& facts) = 0;
  // Makes what was written to `file` reach the disk.
  virtual OsError Flush(FileHandle file) = 0;
  // Makes the names in `folder` ("" for the current one) reach the disk,
  // where the system offers that.
  virtual OsError FlushFolder(const char* folder) = 0;
  // The system's own words for `error`, such as "No such file or directory".
  virtual std::string ErrorText(OsError error) = 0;
  // The names in the current folder that differ from `name` only in letter
  // case, sorted; none where the system holds one file for all of them.
  virtual std::vector<std::string> CaseVariants(const char* name) = 0;
  // The keys that end what a person types at the terminal.
  virtual const char* EndOfInputKeys() = 0;
  // Whether "/?" asks for help, as on Windows.
  virtual bool TakesSlashQuestion() = 0;
};

// The program's arguments, its name first, in UTF-8: on Windows as the
// user typed them, whatever the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The operating system the companions talk to: the native one unless a
// test has put another in its place with UseToolOs.
ToolOs& CurrentToolOs();
// Puts `os` in place of the native operating system; nullptr restores it.
void UseToolOs(ToolOs* os);
ToolOs& NativeToolOs();

// Ends the process through the operating system the companions talk to.
[[noreturn]] void EndProcess(int status);

}  // namespace platform
