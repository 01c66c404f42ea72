// A fault-injecting double. It passes file operations to another Os (the
// native one, or files in memory) and can make the n-th call of any one
// operation fail with a chosen error, or store fewer bytes than asked.
// Standard output is captured, Exit throws ProcessExit, and memory is
// tracked so that a run cut short leaks nothing into the next test; it
// comes filled with bytes other than zero, as from a heap that was used.
#pragma once

#include <cstddef>
#include <set>
#include <vector>
#include <string>

#include "platform/tool_os.h"
#include "tests/doubles/forwarding_os.h"
#include "tests/doubles/test_errors.h"

enum class Op {
  kOpen, kCreate, kRead, kWriteBlocks, kClose, kStdout, kAllocate,
  kCreateTemporary, kOpenOutput, kDescribe, kPathOf, kUnsafeLink, kRename, kRemove, kInspect,
  kCopyAccess, kFlush, kFlushFolder, kPollBreak, kCut,
  kCount
};

// Makes call number `nth` (from 1) of `op` fail. With `short_bytes` set, a
// write stores that many bytes instead and reports success.
struct FaultPlan {
  Op op;
  int nth;
  Fault error = Fault::kIoFault;
  bool short_write = false;
  std::size_t short_bytes = 0;
};

class FaultOs : public ForwardingOs {
 public:
  explicit FaultOs(platform::ToolOs& files) : ForwardingOs(files) {}
  ~FaultOs() override;

  // Adds a fault; several may be planned, each for its own call.
  void Plan(const FaultPlan& plan) { plans_.push_back(plan); }
  // How often `op` has been called.
  int Calls(Op op) const { return calls_[static_cast<int>(op)]; }
  // Closes what a cut-short run left open and frees what it left allocated,
  // as the end of a process would.
  void CleanUp();

  std::string console;
  std::string errors;
  // The devices standard output and standard error reach, and the room
  // the disk has; a break comes at the poll a kPollBreak plan names.
  platform::Device stdout_device = platform::Device::kNone;
  platform::Device stderr_device = platform::Device::kNone;
  std::uint32_t room = platform::kUnknownRoom;

  platform::OpenResult OpenForReading(const char* name) override;
  platform::OpenResult OpenForRewriting(const char* name) override;
  platform::OsError Cut(platform::FileHandle file) override;
  void Abandon(platform::FileHandle file) override;
  platform::OutputFile OpenOutput(const char* name) override;
  platform::OsError Describe(platform::FileHandle file, platform::PathFacts& facts) override;
  platform::OsError PathOf(platform::FileHandle file, const char* name, char* out,
                           std::size_t size) override;
  platform::OsError UnsafeLink(const char* name, char* out, std::size_t size) override;
  platform::OpenResult CreateTemporary(const char* folder, const char* prefix,
                                       const char* suffix, char* name,
                                       std::size_t size) override;
  platform::OsError Rename(const char* from, const char* to) override;
  platform::OsError Remove(const char* name) override;
  platform::OsError Inspect(const char* name, platform::PathFacts& facts) override;
  platform::OsError CopyAccess(platform::FileHandle file,
                               const platform::PathFacts& facts) override;
  platform::OsError Flush(platform::FileHandle file) override;
  platform::OsError FlushFolder(const char* folder) override;
  platform::IoResult Read(platform::FileHandle file, void* buffer,
                          std::size_t size) override;
  platform::IoResult WriteBlocks(platform::FileHandle file,
                                 const platform::Block* blocks,
                                 std::size_t count) override;
  platform::OsError Close(platform::FileHandle file) override;
  platform::IoResult WriteStdout(const void* data, std::size_t size) override;
  // Text and bytes alike go to `console`, and fail alike.
  platform::IoResult WriteStdoutText(const void* data, std::size_t size) override {
    return WriteStdout(data, size);
  }
  platform::IoResult WriteStderr(const void* data, std::size_t size) override;
  void* Allocate(std::size_t size) override;
  void Release(void* block) override;
  void CatchBreak() override {}
  platform::Device DeviceOn(platform::StandardStream stream) override;
  // Standard output and error are terminals where they reach a device.
  bool IsTerminal(platform::StandardStream stream) override;
  std::uint32_t RoomFor(platform::FileHandle) override { return room; }
  void PollBreak() override;
  [[noreturn]] void Exit(int status) override;

 private:
  // Counts a call of `op`; returns the plan that makes this one fail, or
  // nullptr.
  const FaultPlan* Strikes(Op op);
  // Remembers a file that `opened` opened, so that CleanUp can close it.
  platform::OpenResult Track(platform::OpenResult opened);

  std::vector<FaultPlan> plans_;
  int calls_[static_cast<int>(Op::kCount)] = {};
  std::set<platform::FileHandle> open_;
  std::set<void*> allocated_;
};
