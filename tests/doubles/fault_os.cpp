#include "tests/doubles/fault_os.h"

#include <cstdlib>

#include "tests/doubles/process_exit.h"

using platform::FileHandle;
using platform::IoResult;
using platform::OpenResult;

FaultOs::~FaultOs() { CleanUp(); }

void FaultOs::CleanUp() {
  for (FileHandle file : open_) files_.Close(file);
  open_.clear();
  for (void* block : allocated_) std::free(block);
  allocated_.clear();
}

bool FaultOs::Strikes(Op op) {
  int call = ++calls_[static_cast<int>(op)];
  return planned_ && plan_.op == op && plan_.nth == call;
}

OpenResult FaultOs::OpenForReading(const char* name) {
  if (Strikes(Op::kOpen)) return {platform::kNoFile, NativeError(plan_.error)};
  OpenResult opened = files_.OpenForReading(name);
  if (opened.error.ok()) open_.insert(opened.file);
  return opened;
}

OpenResult FaultOs::CreateForWriting(const char* name) {
  if (Strikes(Op::kCreate)) return {platform::kNoFile, NativeError(plan_.error)};
  OpenResult opened = files_.CreateForWriting(name);
  if (opened.error.ok()) open_.insert(opened.file);
  return opened;
}

IoResult FaultOs::Read(FileHandle file, void* buffer, std::size_t size) {
  if (Strikes(Op::kRead)) return {0, NativeError(plan_.error)};
  return files_.Read(file, buffer, size);
}

IoResult FaultOs::WriteBlocks(FileHandle file, const platform::Block* blocks,
                              std::size_t count) {
  if (Strikes(Op::kWriteBlocks)) {
    if (!plan_.short_write) return {0, NativeError(plan_.error)};
    // Store only the first short_bytes bytes of what was given.
    std::size_t left = plan_.short_bytes;
    std::size_t stored = 0;
    for (std::size_t i = 0; i < count && left > 0; ++i) {
      platform::Block part{blocks[i].data,
                           blocks[i].size < left ? blocks[i].size : left};
      IoResult put = files_.WriteBlocks(file, &part, 1);
      if (!put.error.ok()) return put;
      stored += put.bytes;
      left -= put.bytes;
    }
    return {stored, {}};
  }
  return files_.WriteBlocks(file, blocks, count);
}

platform::OsError FaultOs::Close(FileHandle file) {
  bool strikes = Strikes(Op::kClose);
  // A failed close still releases the handle, as on every system we run on.
  open_.erase(file);
  platform::OsError closed = files_.Close(file);
  return strikes ? NativeError(plan_.error) : closed;
}

IoResult FaultOs::WriteStdout(const void* data, std::size_t size) {
  if (Strikes(Op::kStdout)) {
    if (!plan_.short_write) return {0, NativeError(plan_.error)};
    size = plan_.short_bytes < size ? plan_.short_bytes : size;
  }
  console.append(static_cast<const char*>(data), size);
  return {size, {}};
}

void* FaultOs::Allocate(std::size_t size) {
  if (Strikes(Op::kAllocate)) return nullptr;
  void* block = std::malloc(size);
  if (block != nullptr) allocated_.insert(block);
  return block;
}

void FaultOs::Release(void* block) {
  allocated_.erase(block);
  std::free(block);
}

void FaultOs::Exit(int status) { throw ProcessExit{status}; }
