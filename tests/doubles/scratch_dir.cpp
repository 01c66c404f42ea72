/*
 * Gives a test its own folder and makes it the working directory, which the whole process shares,
 * so nested ScratchDirs must end in reverse order.
 */
#include "tests/doubles/scratch_dir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() : previous_(fs::current_path()) {
  static std::atomic<int> serial{0};
  for (;;) {
    path_ = fs::temp_directory_path() /
            ("bbslist-test-" + std::to_string(std::random_device{}()) + "-" +
             std::to_string(serial++));
    // False means that the folder already exists, so another name is tried.
    if (fs::create_directory(path_)) break;
  }
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  // Left first, since Windows does not remove a current directory.
  fs::current_path(previous_);
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& data) const {
  std::ofstream(path_ / name, std::ios::binary) << data;
}

std::optional<std::string> ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}
