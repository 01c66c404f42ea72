// Files that live in memory, for tests of the reading and writing passes
// that need no disk. Reads hand out at most `read_size` bytes at a time, so
// that tests can put a line end across two reads. Only the file operations
// and standard input are served here; the other calls go on to `rest`, and
// a FaultOs in front supplies standard output, memory and the exit.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "tests/doubles/forwarding_os.h"

class MemoryOs : public ForwardingOs {
 public:
  explicit MemoryOs(platform::Os& rest = platform::NativeOs()) : ForwardingOs(rest) {}

  std::map<std::string, std::string> files;
  std::size_t read_size = 1 << 20;
  std::string input;  // what standard input holds

  platform::OpenResult OpenForReading(const char* name) override;
  platform::OpenResult CreateForWriting(const char* name) override;
  platform::OpenResult CreateNew(const char* name) override;
  platform::OsError Rename(const char* from, const char* to) override;
  platform::OsError Remove(const char* name) override;
  platform::IoResult Read(platform::FileHandle file, void* buffer,
                          std::size_t size) override;
  platform::IoResult WriteBlocks(platform::FileHandle file,
                                 const platform::Block* blocks,
                                 std::size_t count) override;
  platform::OsError Close(platform::FileHandle file) override;
  platform::FileHandle StandardInput() override;

 private:
  struct OpenFile {
    std::string* data;
    std::size_t position;
  };
  std::map<platform::FileHandle, OpenFile> open_;
  platform::FileHandle next_handle_ = 3;
};
