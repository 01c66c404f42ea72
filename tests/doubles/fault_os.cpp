/*
 * Counts calls per operation, fails the ones a plan names, and hands the rest to the target with
 * their arguments unchanged. An intercepted operation first asks Strikes, which advances that
 * operation's counter and looks for a matching plan; a match is answered here, mostly without
 * reaching the target. Successful opens and allocations are recorded in open_ and allocated_, and
 * the matching close or release removes them. What remains after Exit has thrown through the
 * program is what CleanUp closes and frees. Output to the standard streams ends in strings, not in
 * the target.
 */
#include "tests/doubles/fault_os.h"

#include <cstdlib>
#include <cstring>

#include "tests/doubles/process_exit.h"

using platform::FileHandle;
using platform::IoResult;
using platform::OpenResult;

// The target is still called here to close files, so it must outlive this object.
FaultOs::~FaultOs() { CleanUp(); }

// Counters and plans survive this call, so a second run on the same object goes on counting where
// the first stopped.
void FaultOs::CleanUp() {
  // Closing through target() neither counts as a kClose nor meets a planned fault. It also leaves
  // open_ alone, whereas this class's own Close would erase from the set while the loop walks it.
  for (FileHandle file : open_) target().Close(file);
  open_.clear();
  for (void* block : allocated_) std::free(block);
  allocated_.clear();
}

// Counts run per operation, across all files. With a plan of {kRead, 3}, reads 1 and 2 pass, read
// 3 fails and read 4 passes again. The pointer leads into plans_, so it holds only until the next
// Plan call.
const FaultPlan* FaultOs::Strikes(Op op) {
  // Counted before the search, which makes the first call number 1, and counted whether or not a
  // plan matches.
  int call = ++calls_[static_cast<int>(op)];
  for (const FaultPlan& plan : plans_) {
    if (plan.op == op && plan.nth == call) return &plan;
  }
  return nullptr;
}

// A failed open is passed on unrecorded, since it leaves no handle to close.
OpenResult FaultOs::Track(OpenResult opened) {
  if (opened.error.ok()) open_.insert(opened.file);
  return opened;
}

OpenResult FaultOs::OpenForReading(const char* name) {
  const FaultPlan* fault = Strikes(Op::kOpen);
  if (fault != nullptr) return {platform::kNoFile, NativeError(fault->error)};
  return Track(target().OpenForReading(name));
}

// A planned failure returns before the target is asked, so an existing file of that name keeps its
// contents.
OpenResult FaultOs::OpenForRewriting(const char* name) {
  const FaultPlan* fault = Strikes(Op::kCreate);
  if (fault != nullptr) return {platform::kNoFile, NativeError(fault->error)};
  return Track(target().OpenForRewriting(name));
}

platform::OsError FaultOs::Cut(FileHandle file) {
  if (const FaultPlan* fault = Strikes(Op::kCut)) return NativeError(fault->error);
  return target().Cut(file);
}

void FaultOs::Abandon(FileHandle file) {
  // Forgotten here so that CleanUp does not close the handle a second time.
  open_.erase(file);
  target().Abandon(file);
}

platform::OutputFile FaultOs::OpenOutput(const char* name) {
  const FaultPlan* fault = Strikes(Op::kOpenOutput);
  if (fault != nullptr) return {platform::kNoFile, false, false, NativeError(fault->error)};
  platform::OutputFile opened = target().OpenOutput(name);
  // An output marked as a stream is not recorded, so CleanUp leaves it open.
  if (opened.error.ok() && !opened.stream) open_.insert(opened.file);
  return opened;
}

platform::OsError FaultOs::Describe(FileHandle file, platform::PathFacts& facts) {
  if (const FaultPlan* fault = Strikes(Op::kDescribe)) return NativeError(fault->error);
  return target().Describe(file, facts);
}

platform::OsError FaultOs::PathOf(FileHandle file, const char* name, char* out,
                                  std::size_t size) {
  if (const FaultPlan* fault = Strikes(Op::kPathOf)) return NativeError(fault->error);
  return target().PathOf(file, name, out, size);
}

platform::OsError FaultOs::UnsafeLink(const char* name, char* out, std::size_t size) {
  if (const FaultPlan* fault = Strikes(Op::kUnsafeLink)) return NativeError(fault->error);
  return target().UnsafeLink(name, out, size);
}

OpenResult FaultOs::CreateTemporary(const char* folder, const char* prefix, const char* suffix,
                                    char* name, std::size_t size) {
  const FaultPlan* fault = Strikes(Op::kCreateTemporary);
  if (fault != nullptr) return {platform::kNoFile, NativeError(fault->error)};
  return Track(target().CreateTemporary(folder, prefix, suffix, name, size));
}

platform::OsError FaultOs::Inspect(const char* name, platform::PathFacts& facts) {
  if (const FaultPlan* fault = Strikes(Op::kInspect)) return NativeError(fault->error);
  return target().Inspect(name, facts);
}

platform::OsError FaultOs::CopyAccess(FileHandle file, const platform::PathFacts& facts) {
  if (const FaultPlan* fault = Strikes(Op::kCopyAccess)) return NativeError(fault->error);
  return target().CopyAccess(file, facts);
}

platform::OsError FaultOs::Flush(FileHandle file) {
  if (const FaultPlan* fault = Strikes(Op::kFlush)) return NativeError(fault->error);
  return target().Flush(file);
}

platform::OsError FaultOs::FlushFolder(const char* folder) {
  if (const FaultPlan* fault = Strikes(Op::kFlushFolder)) return NativeError(fault->error);
  return target().FlushFolder(folder);
}

// A planned failure leaves both names as they were, because the target never sees the call.
platform::OsError FaultOs::Rename(const char* from, const char* to) {
  if (const FaultPlan* fault = Strikes(Op::kRename)) return NativeError(fault->error);
  return target().Rename(from, to);
}

platform::OsError FaultOs::Remove(const char* name) {
  if (const FaultPlan* fault = Strikes(Op::kRemove)) return NativeError(fault->error);
  return target().Remove(name);
}

IoResult FaultOs::Read(FileHandle file, void* buffer, std::size_t size) {
  if (const FaultPlan* fault = Strikes(Op::kRead)) {
    return {0, NativeError(fault->error)};
  }
  return target().Read(file, buffer, size);
}

// short_write, not short_bytes, selects the short store: with short_write set and short_bytes 0,
// nothing is written and success is reported.
IoResult FaultOs::WriteBlocks(FileHandle file, const platform::Block* blocks,
                              std::size_t count) {
  if (const FaultPlan* fault = Strikes(Op::kWriteBlocks)) {
    if (!fault->short_write) return {0, NativeError(fault->error)};
    // Store only the first short_bytes bytes of what was given.
    std::size_t left = fault->short_bytes;
    std::size_t stored = 0;
    // Blocks of 10 and 20 bytes with short_bytes 15 give writes of 10 and 5, and 15 is returned
    // without an error. If the limit exceeds the total, all blocks are written.
    for (std::size_t i = 0; i < count && left > 0; ++i) {
      platform::Block part{blocks[i].data,
                           blocks[i].size < left ? blocks[i].size : left};
      IoResult put = target().WriteBlocks(file, &part, 1);
      // A real error from the target outranks the planned short write.
      if (!put.error.ok()) return put;
      stored += put.bytes;
      left -= put.bytes;
    }
    return {stored, {}};
  }
  return target().WriteBlocks(file, blocks, count);
}

platform::OsError FaultOs::Close(FileHandle file) {
  // The call is counted first, but the target closes the file even when a fault is planned; only
  // the result is replaced.
  const FaultPlan* fault = Strikes(Op::kClose);
  // A failed close still releases the handle, as on every system we run on.
  open_.erase(file);
  platform::OsError closed = target().Close(file);
  return fault != nullptr ? NativeError(fault->error) : closed;
}

platform::Device FaultOs::DeviceOn(platform::StandardStream stream) {
  switch (stream) {
    case platform::StandardStream::kOutput: return stdout_device;
    case platform::StandardStream::kError: return stderr_device;
    default: return platform::Device::kNone;
  }
}

bool FaultOs::IsTerminal(platform::StandardStream stream) {
  // Standard input has no device setting here, so the target answers for it.
  if (stream == platform::StandardStream::kInput) return target().IsTerminal(stream);
  return DeviceOn(stream) != platform::Device::kNone;
}

void FaultOs::PollBreak() {
  // Only the plan's call number matters here; its error is not used. Exit throws, so the poll does
  // not return to the caller.
  if (Strikes(Op::kPollBreak)) Exit(255);
}

IoResult FaultOs::WriteStderr(const void* data, std::size_t size) {
  errors.append(static_cast<const char*>(data), size);
  return {size, {}};
}

IoResult FaultOs::WriteStdout(const void* data, std::size_t size) {
  if (const FaultPlan* fault = Strikes(Op::kStdout)) {
    if (!fault->short_write) return {0, NativeError(fault->error)};
    // The limit can only lower the size: 100 bytes with short_bytes 30 store 30, while 10 bytes
    // still store 10. The caller learns of it from the returned count alone.
    size = fault->short_bytes < size ? fault->short_bytes : size;
  }
  console.append(static_cast<const char*>(data), size);
  return {size, {}};
}

void* FaultOs::Allocate(std::size_t size) {
  // Failure is a null pointer, so the plan's error is not used.
  if (Strikes(Op::kAllocate)) return nullptr;
  void* block = std::malloc(size);
  if (block == nullptr) return nullptr;
  // Fresh memory from the system is often zero already; a heap that has
  // been used holds anything, and the program must not count on zeros.
  std::memset(block, 0xA5, size);
  allocated_.insert(block);
  return block;
}

void FaultOs::Release(void* block) {
  // A null block is harmless: erase finds nothing and free ignores it.
  allocated_.erase(block);
  std::free(block);
}

void FaultOs::Exit(int status) { throw ProcessExit{status}; }
