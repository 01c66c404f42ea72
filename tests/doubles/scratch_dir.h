// A fresh folder that a test works in: made and entered on construction,
// left and removed on destruction.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Writes `data` to `name` in the folder.
  void Write(const std::string& name, const std::string& data) const;
  // The contents of `name`, or nothing if it does not exist.
  std::optional<std::string> Read(const std::string& name) const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};
