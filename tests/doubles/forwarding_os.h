// The base of the test doubles: every call goes on to another Os, so that
// a double overrides only the calls it changes.
#pragma once

#include <cstdlib>

#include "platform/tool_os.h"

// Holds a reference to a target and implements each call by making the same call on it, with
// arguments and results unchanged. Handles, errors and memory therefore belong to the target, and
// a double that replaces one call of a related pair usually has to replace the other. Doubles can
// be stacked, since the target may itself be a ForwardingOs. Calls the target makes on itself stay
// in the target and do not come back to the double's overrides.
class ForwardingOs : public platform::ToolOs {
 public:
  // The target is borrowed, not owned: it must live longer than this object, and nothing here
  // deletes it.
  explicit ForwardingOs(platform::ToolOs& target) : target_(target) {}

  platform::OpenResult OpenForReading(const char* name) override {
    return target_.OpenForReading(name);
  }
  platform::OpenResult OpenForRewriting(const char* name) override {
    return target_.OpenForRewriting(name);
  }
  platform::OsError Cut(platform::FileHandle file) override { return target_.Cut(file); }
  void Abandon(platform::FileHandle file) override { target_.Abandon(file); }
  platform::OutputFile OpenOutput(const char* name) override { return target_.OpenOutput(name); }
  platform::OsError Describe(platform::FileHandle file, platform::PathFacts& facts) override {
    return target_.Describe(file, facts);
  }
  platform::OsError PathOf(platform::FileHandle file, const char* name, char* out,
                           std::size_t size) override {
    return target_.PathOf(file, name, out, size);
  }
  platform::OsError UnsafeLink(const char* name, char* out, std::size_t size) override {
    return target_.UnsafeLink(name, out, size);
  }
  // The target interprets the error, so a double that makes up errors must use values the target
  // understands. The same holds for ErrorText.
  platform::WriteRefusal RefusalOf(platform::OsError error) override {
    return target_.RefusalOf(error);
  }
  std::size_t LongestName(const char* folder) override { return target_.LongestName(folder); }
  platform::OpenResult CreateTemporary(const char* folder, const char* prefix,
                                       const char* suffix, char* name,
                                       std::size_t size) override {
    return target_.CreateTemporary(folder, prefix, suffix, name, size);
  }
  void KeepOnInterrupt() override { target_.KeepOnInterrupt(); }
  platform::OsError Rename(const char* from, const char* to) override {
    return target_.Rename(from, to);
  }
  platform::OsError Remove(const char* name) override { return target_.Remove(name); }
  platform::OsError Inspect(const char* name, platform::PathFacts& facts) override {
    return target_.Inspect(name, facts);
  }
  platform::OsError CopyAccess(platform::FileHandle file,
                               const platform::PathFacts& facts) override {
    return target_.CopyAccess(file, facts);
  }
  platform::OsError Flush(platform::FileHandle file) override { return target_.Flush(file); }
  platform::OsError FlushFolder(const char* folder) override {
    return target_.FlushFolder(folder);
  }
  platform::IoResult Read(platform::FileHandle file, void* buffer, std::size_t size) override {
    return target_.Read(file, buffer, size);
  }
  platform::IoResult WriteBlocks(platform::FileHandle file, const platform::Block* blocks,
                                 std::size_t count) override {
    return target_.WriteBlocks(file, blocks, count);
  }
  // The handle must be one the target knows, as those returned by the forwarded opens are.
  platform::OsError Close(platform::FileHandle file) override { return target_.Close(file); }
  // This handle comes from no open call, so a double that records opened files does not see it.
  platform::FileHandle StandardInput() override { return target_.StandardInput(); }
  bool IsTerminal(platform::StandardStream stream) override {
    return target_.IsTerminal(stream);
  }
  platform::Device DeviceOn(platform::StandardStream stream) override {
    return target_.DeviceOn(stream);
  }
  // Answered separately from DeviceOn: a double that overrides only DeviceOn, as FaultOs does,
  // still gets the target's answer for a handle.
  platform::Device DeviceOf(platform::FileHandle file) override { return target_.DeviceOf(file); }
  std::uint32_t RoomFor(platform::FileHandle file) override { return target_.RoomFor(file); }
  void PollBreak() override { target_.PollBreak(); }
  platform::IoResult WriteStdout(const void* data, std::size_t size) override {
    return target_.WriteStdout(data, size);
  }
  platform::IoResult WriteStderr(const void* data, std::size_t size) override {
    return target_.WriteStderr(data, size);
  }
  // Forwarded on its own, not through WriteStdout. A double that captures output must override
  // both, or text would still reach the target.
  platform::IoResult WriteStdoutText(const void* data, std::size_t size) override {
    return target_.WriteStdoutText(data, size);
  }
  // Override this together with Release, so that a block goes back to the allocator it came from.
  void* Allocate(std::size_t size) override { return target_.Allocate(size); }
  void Release(void* block) override { target_.Release(block); }
  void CatchBreak() override { target_.CatchBreak(); }
  [[noreturn]] void Exit(int status) override {
    // When the target's Exit throws, as FaultOs's does, the exception passes through here and the
    // abort below is not reached.
    target_.Exit(status);
    std::abort();  // Exit does not return; this only tells the compiler so
  }
  std::string ErrorText(platform::OsError error) override { return target_.ErrorText(error); }
  std::vector<std::string> CaseVariants(const char* name) override {
    return target_.CaseVariants(name);
  }
  const char* EndOfInputKeys() override { return target_.EndOfInputKeys(); }
  bool TakesSlashQuestion() override { return target_.TakesSlashQuestion(); }

 protected:
  // Lets a derived double reach the target's version of a call directly, past its own overrides
  // and whatever they count or record.
  platform::ToolOs& target() { return target_; }

 private:
  // Being a reference, it is bound once in the constructor and cannot be switched to another
  // target later.
  platform::ToolOs& target_;
};
