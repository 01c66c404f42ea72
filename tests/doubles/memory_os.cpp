/*
 * Keeps each file as a string in a map by name, and each open file as a table entry by handle,
 * with a pointer to that string and a read position. Opening adds the table entry, reads move its
 * position, writes append to the string, and Close or Abandon drops the entry. Map elements stay
 * in place as others come and go, so the pointers hold; but Rename and Remove end the string of
 * the name they take away, so its handles must not be used for data after that.
 */
#include "tests/doubles/memory_os.h"

#include <algorithm>
#include <cstring>

#include "tests/doubles/test_errors.h"

using platform::FileHandle;
using platform::IoResult;
using platform::OpenResult;

// Indexing `files` makes an empty file where there is none, so a caller that must not create one
// checks first. Handles count up from 3 and are not reused, which keeps them apart from the 0 of
// StandardInput.
OpenResult MemoryOs::Open(const std::string& name) {
  open_[next_handle_] = {name, &files[name], 0};
  return {next_handle_++, {}};
}

OpenResult MemoryOs::OpenForReading(const char* name) {
  if (!files.contains(name)) return {platform::kNoFile, NativeError(Fault::kNotFound)};
  return Open(name);
}

OpenResult MemoryOs::OpenForRewriting(const char* name) {
  // Asked before Open, which itself puts the name into `files`.
  bool made = !files.contains(name);
  OpenResult opened = Open(name);
  open_.at(opened.file).made = made;
  return opened;
}

platform::OsError MemoryOs::Cut(FileHandle file) {
  open_.at(file).data->clear();
  return {};
}

void MemoryOs::Abandon(FileHandle file) {
  // A copy, because the name is still needed after the table entry is erased.
  OpenFile open = open_.at(file);
  open_.erase(file);
  // A file that stood there before the open stays, with whatever it holds now.
  if (open.made) files.erase(open.name);
}

std::string MemoryOs::Follow(std::string name) const {
  // Looks up each new name in turn, so with a to b and b to c, a gives c. The links must not form
  // a ring, or the loop would not end.
  for (auto link = symlinks.find(name); link != symlinks.end(); link = symlinks.find(name)) {
    name = link->second;
  }
  return name;
}

platform::OutputFile MemoryOs::OpenOutput(const char* name) {
  // Answered before links and refusals are looked at, so the sets of names have no effect on "-".
  if (std::string(name) == "-") return {Open("-").file, false, true, {}};
  std::string path = Follow(name);
  auto refused = [](Fault fault) { return platform::OutputFile{platform::kNoFile, false, false,
                                                               NativeError(fault)}; };
  if (folders.contains(path)) return refused(Fault::kIsFolder);
  if (read_only.contains(path)) return refused(Fault::kAccessDenied);
  if (read_only_system.contains(path)) return refused(Fault::kReadOnlySystem);
  // Must come before Open, which adds the name. A device does not count as created, though Open
  // gives it a string to collect its writes.
  bool created = !files.contains(path) && !devices.contains(path);
  return {Open(path).file, created, false, {}};
}

void MemoryOs::FactsOf(const std::string& name, platform::PathFacts& facts) const {
  facts = platform::PathFacts{};
  facts.mode = 0644;  // what a new file gets under the umask 022
  // Folders and devices are asked for before `files`, since a device that was written to has an
  // entry there too and would pass for a regular file.
  if (folders.contains(name)) {
    facts.kind = platform::PathFacts::Kind::kFolder;
  } else if (devices.contains(name)) {
    facts.kind = platform::PathFacts::Kind::kOther;
  } else if (auto file = files.find(name); file != files.end()) {
    facts.kind = platform::PathFacts::Kind::kRegular;
    if (auto mode = modes.find(name); mode != modes.end()) facts.mode = mode->second;
    auto count = links.find(name);
    facts.links = count != links.end() ? count->second : 1;
    facts.size = file->second.size();
  }
}

platform::OsError MemoryOs::Describe(FileHandle file, platform::PathFacts& facts) {
  FactsOf(open_.at(file).name, facts);
  return {};
}

platform::OsError MemoryOs::PathOf(FileHandle file, const char*, char* out, std::size_t size) {
  const std::string& path = open_.at(file).name;
  // The 1 is for the closing NUL: a path of 10 characters needs a `size` of 11.
  if (path.size() + 1 > size) return NativeError(Fault::kIoFault);
  std::memcpy(out, path.c_str(), path.size() + 1);
  return {};
}

platform::OsError MemoryOs::UnsafeLink(const char* name, char* out, std::size_t size) {
  out[0] = '\0';
  // Tests each path before following it, so the link itself is reported and not its target. An
  // empty `out` with no error means that no such link is on the way.
  for (std::string path = name;; path = symlinks.at(path)) {
    if (unsafe_links.contains(path)) {
      if (path.size() + 1 > size) return NativeError(Fault::kIoFault);
      std::memcpy(out, path.c_str(), path.size() + 1);
      return {};
    }
    if (!symlinks.contains(path)) return {};
  }
}

OpenResult MemoryOs::CreateTemporary(const char* folder, const char* prefix, const char* suffix,
                                     char* name, std::size_t size) {
  for (int n = 1;; ++n) {
    // Six characters between prefix and suffix, as the systems make them.
    std::string number = std::to_string(n);
    number.insert(0, number.size() < 6 ? 6 - number.size() : 0, '0');
    // The limit holds for the name alone, without the folder: a prefix of 3 and a suffix of 4 make
    // 13 characters.
    if (std::strlen(prefix) + number.size() + std::strlen(suffix) > longest_name) {
      return {platform::kNoFile, NativeError(Fault::kNameTooLong)};
    }
    std::string candidate = std::string(folder) + prefix + number + suffix;
    // A taken name moves on to the next number, so with 000001 there, 000002 is made.
    if (files.contains(candidate)) continue;
    if (candidate.size() + 1 > size) return {platform::kNoFile, NativeError(Fault::kIoFault)};
    std::memcpy(name, candidate.c_str(), candidate.size() + 1);
    files[candidate];
    return Open(candidate);
  }
}

platform::OsError MemoryOs::Rename(const char* from, const char* to) {
  auto found = files.find(from);
  if (found == files.end()) return NativeError(Fault::kNotFound);
  std::string data = std::move(found->second);
  files.erase(found);
  files[to] = std::move(data);
  // The mode of a replaced file goes with it. Otherwise a source without a mode of its own would
  // take on the old one instead of 0644.
  modes.erase(to);
  if (auto mode = modes.find(from); mode != modes.end()) {
    modes[to] = mode->second;
    modes.erase(from);
  }
  return {};
}

platform::OsError MemoryOs::Remove(const char* name) {
  if (files.erase(name) == 0) return NativeError(Fault::kNotFound);
  return {};
}

IoResult MemoryOs::Read(FileHandle file, void* buffer, std::size_t size) {
  OpenFile& open = open_.at(file);
  std::size_t left = open.data->size() - open.position;
  // With 10 bytes left and a `read_size` of 4, large requests get 4, 4, 2 and then 0, which is the
  // end of the file.
  std::size_t count = std::min({size, left, read_size});
  std::memcpy(buffer, open.data->data() + open.position, count);
  open.position += count;
  return {count, {}};
}

IoResult MemoryOs::WriteBlocks(FileHandle file, const platform::Block* blocks,
                               std::size_t count) {
  // Writes go to the end of the string whatever the read position, so old contents stay in front
  // unless Cut has emptied them.
  std::string& data = *open_.at(file).data;
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    data.append(static_cast<const char*>(blocks[i].data), blocks[i].size);
    total += blocks[i].size;
  }
  return {total, {}};
}

platform::OsError MemoryOs::Close(FileHandle file) {
  open_.erase(file);
  return {};
}

FileHandle MemoryOs::StandardInput() {
  // Each call sets the position back to 0, so the input is read from its start again.
  open_[0] = {"", &input, 0};
  return 0;
}

platform::Device MemoryOs::DeviceOf(FileHandle file) {
  auto open = open_.find(file);
  // A handle that is not in the table was not opened here, so the question goes on to the system
  // behind.
  if (open == open_.end()) return ForwardingOs::DeviceOf(file);
  auto terminal = terminals.find(open->second.name);
  return terminal != terminals.end() ? terminal->second : platform::Device::kNone;
}

platform::OsError MemoryOs::Inspect(const char* name, platform::PathFacts& facts) {
  FactsOf(Follow(name), facts);
  return {};
}

platform::OsError MemoryOs::CopyAccess(FileHandle file, const platform::PathFacts& facts) {
  // Stored under the file's name, so a later Rename carries the mode along.
  modes[open_.at(file).name] = facts.mode;
  return {};
}
