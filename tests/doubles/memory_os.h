// Files that live in memory, for tests of the reading and writing passes
// that need no disk. Reads hand out at most `read_size` bytes at a time, so
// that tests can put a line end across two reads. Only the file operations
// and standard input are served here; the other calls go on to `rest`, and
// a FaultOs in front supplies standard output, memory and the exit.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "tests/doubles/forwarding_os.h"

class MemoryOs : public ForwardingOs {
 public:
  explicit MemoryOs(platform::ToolOs& rest = platform::NativeToolOs()) : ForwardingOs(rest) {}

  std::map<std::string, std::string> files;
  std::size_t read_size = 1 << 20;
  std::string input;  // what standard input holds
  bool input_is_terminal = false;
  // What the file operations tell of names, beside `files`: a permission
  // mode other than 0644, names the process may not write, names on a file
  // system mounted read-only, names a file has beside its own, folders,
  // devices (a name whose writes collect in `files`), symbolic links, links
  // that the rule of sticky folders forbids following, and the longest name
  // a folder takes. Output to "-" collects in files["-"].
  std::map<std::string, std::uint32_t> modes;
  std::set<std::string> read_only;
  std::set<std::string> read_only_system;
  std::map<std::string, std::uint64_t> links;
  std::set<std::string> folders;
  std::set<std::string> devices;
  std::map<std::string, std::string> symlinks;
  std::set<std::string> unsafe_links;
  std::size_t longest_name = 255;
  // The names that reach a terminal, "-" among them, and which kind.
  std::map<std::string, platform::Device> terminals;

  platform::OpenResult OpenForReading(const char* name) override;
  platform::OpenResult OpenForRewriting(const char* name) override;
  platform::OsError Cut(platform::FileHandle file) override;
  void Abandon(platform::FileHandle file) override;
  // Files in memory take no room of a disk.
  std::uint32_t RoomFor(platform::FileHandle) override { return platform::kUnknownRoom; }
  platform::OutputFile OpenOutput(const char* name) override;
  platform::OsError Describe(platform::FileHandle file, platform::PathFacts& facts) override;
  platform::OsError PathOf(platform::FileHandle file, const char* name, char* out,
                           std::size_t size) override;
  platform::OsError UnsafeLink(const char* name, char* out, std::size_t size) override;
  std::size_t LongestName(const char*) override { return longest_name; }
  platform::OpenResult CreateTemporary(const char* folder, const char* prefix,
                                       const char* suffix, char* name,
                                       std::size_t size) override;
  void KeepOnInterrupt() override {}
  platform::OsError Rename(const char* from, const char* to) override;
  platform::OsError Remove(const char* name) override;
  platform::IoResult Read(platform::FileHandle file, void* buffer,
                          std::size_t size) override;
  platform::IoResult WriteBlocks(platform::FileHandle file,
                                 const platform::Block* blocks,
                                 std::size_t count) override;
  platform::OsError Close(platform::FileHandle file) override;
  platform::FileHandle StandardInput() override;
  bool IsTerminal(platform::StandardStream stream) override {
    return stream == platform::StandardStream::kInput ? input_is_terminal
                                                      : ForwardingOs::IsTerminal(stream);
  }
  platform::Device DeviceOf(platform::FileHandle file) override;
  platform::OsError Inspect(const char* name, platform::PathFacts& facts) override;
  platform::OsError CopyAccess(platform::FileHandle file,
                               const platform::PathFacts& facts) override;
  platform::OsError Flush(platform::FileHandle) override { return {}; }
  platform::OsError FlushFolder(const char*) override { return {}; }

 private:
  struct OpenFile {
    std::string name;  // "" for standard input
    std::string* data;
    std::size_t position;
    bool made = false;  // by OpenForRewriting, where no file was
  };
  platform::OpenResult Open(const std::string& name);
  // Where `name` leads once its links are followed.
  std::string Follow(std::string name) const;
  // What stands at the path `name`, which links do not lead on from.
  void FactsOf(const std::string& name, platform::PathFacts& facts) const;
  std::map<platform::FileHandle, OpenFile> open_;
  platform::FileHandle next_handle_ = 3;
};
