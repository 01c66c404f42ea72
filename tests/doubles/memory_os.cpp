#include "tests/doubles/memory_os.h"

#include <algorithm>
#include <cstring>

#include "tests/doubles/test_errors.h"

using platform::FileHandle;
using platform::IoResult;
using platform::OpenResult;

OpenResult MemoryOs::OpenForReading(const char* name) {
  auto found = files.find(name);
  if (found == files.end()) return {platform::kNoFile, NativeError(Fault::kNotFound)};
  open_[next_handle_] = {&found->second, 0};
  return {next_handle_++, {}};
}

OpenResult MemoryOs::CreateForWriting(const char* name) {
  std::string& data = files[name];
  data.clear();
  open_[next_handle_] = {&data, 0};
  return {next_handle_++, {}};
}

OpenResult MemoryOs::CreateNew(const char* name) {
  if (files.contains(name)) return {platform::kNoFile, NativeError(Fault::kExists)};
  return CreateForWriting(name);
}

platform::OsError MemoryOs::Rename(const char* from, const char* to) {
  auto found = files.find(from);
  if (found == files.end()) return NativeError(Fault::kNotFound);
  std::string data = std::move(found->second);
  files.erase(found);
  files[to] = std::move(data);
  return {};
}

platform::OsError MemoryOs::Remove(const char* name) {
  if (files.erase(name) == 0) return NativeError(Fault::kNotFound);
  return {};
}

IoResult MemoryOs::Read(FileHandle file, void* buffer, std::size_t size) {
  OpenFile& open = open_.at(file);
  std::size_t left = open.data->size() - open.position;
  std::size_t count = std::min({size, left, read_size});
  std::memcpy(buffer, open.data->data() + open.position, count);
  open.position += count;
  return {count, {}};
}

IoResult MemoryOs::WriteBlocks(FileHandle file, const platform::Block* blocks,
                               std::size_t count) {
  OpenFile& open = open_.at(file);
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    open.data->append(static_cast<const char*>(blocks[i].data), blocks[i].size);
    total += blocks[i].size;
  }
  return {total, {}};
}

platform::OsError MemoryOs::Close(FileHandle file) {
  open_.erase(file);
  return {};
}

FileHandle MemoryOs::StandardInput() {
  open_[0] = {&input, 0};
  return 0;
}
