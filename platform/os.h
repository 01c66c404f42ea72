// The operating-system services the converter needs, behind one small
// interface: plain files in the current directory, standard output, heap
// memory, the exit status and the keyboard break. The converter reaches the
// operating system only through the Os its run is made with, so that a test
// makes a run with a double in its place. What the companion programs ask
// beyond it is ToolOs (platform/tool_os.h), which a platform without them
// need not have.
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

// What RoomFor says when the system cannot tell the room.
inline constexpr std::uint32_t kUnknownRoom = 0xFFFFFFFF;

// One contiguous piece of a gathered write.
struct Block {
  const void* data;
  std::size_t size;
};

// The three streams a program starts with.
enum class StandardStream : std::uint8_t { kInput, kOutput, kError };

// What reaches a person through a stream: no device at all, or a device
// and which bytes it acts on rather than shows. Every device acts on the
// controls, 00h to 1Fh and 7Fh.
enum class Device : std::uint8_t {
  kNone,       // a file or a pipe: every byte is kept as it is
  kControls,   // the controls alone: the Windows console, DOS's devices
  kUtf8,       // a terminal that reads UTF-8: also the controls written in
               // UTF-8, C1 (C2 80h to C2 9Fh) and those of text's direction
  kEightBit,   // a terminal that reads bytes: also 80h to 9Fh, C1 itself
};

// Whether a device here may act on more than the controls. On MS-DOS
// every device takes bytes and acts on the controls alone, and the
// program carries no more of the gate than that.
#ifdef BBSLIST_DOS
inline constexpr bool kDevicesBeyondControls = false;
#else
inline constexpr bool kDevicesBeyondControls = true;
#endif

class Os {
 public:
  virtual ~Os() = default;

  // Opens an existing regular file for reading only. A folder is refused.
  virtual OpenResult OpenForReading(const char* name) = 0;
  // Opens the file `name` leads to, through its links, for writing it anew,
  // and creates it where nothing stands; what it holds stays as it was
  // until Cut.
  virtual OpenResult OpenForRewriting(const char* name) = 0;
  // Cuts `file`, which OpenForRewriting opened, to no bytes.
  virtual OsError Cut(FileHandle file) = 0;
  // Closes `file`, which OpenForRewriting opened and nothing has cut or
  // written, and takes it away again when that open made it.
  virtual void Abandon(FileHandle file) = 0;
  // Reads up to `size` bytes; 0 bytes and no error means the end of the file.
  virtual IoResult Read(FileHandle file, void* buffer, std::size_t size) = 0;
  // Writes the blocks in order in as few calls as the system allows. May
  // store fewer bytes than given; the caller continues with the rest.
  virtual IoResult WriteBlocks(FileHandle file, const Block* blocks,
                               std::size_t count) = 0;
  virtual OsError Close(FileHandle file) = 0;
  // Whether `stream` is a terminal (a console) that a person types at or
  // reads, rather than a file or a pipe.
  virtual bool IsTerminal(StandardStream stream) = 0;
  // The device that `stream` reaches: a terminal, a console, or on DOS any
  // character device but NUL (a serial line under CTTY, a printer).
  virtual Device DeviceOn(StandardStream stream) = 0;
  // How many bytes `file`, which OpenForRewriting opened, may take once it
  // is cut: the room free to this program on the file system that holds
  // it, and the room it holds now where cutting it frees that room.
  // kUnknownRoom when the system cannot tell, or `file` takes no room of a
  // disk (a device); at most kUnknownRoom - 1.
  virtual std::uint32_t RoomFor(FileHandle file) = 0;
  // Ends the process with status 255 if the user has broken off the run
  // from the keyboard; where a break ends the process by itself the moment
  // it comes, does nothing.
  virtual void PollBreak() = 0;
  // Writes to standard output; may store fewer bytes than given.
  virtual IoResult WriteStdout(const void* data, std::size_t size) = 0;
  // Writes text to standard error: to a console as its characters,
  // whatever the console's code page, and to a file or a pipe as its bytes.
  // May store fewer bytes than given.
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

// The operating system the program runs on.
Os& NativeOs();

}  // namespace platform
