#pragma once
// Files for the kept games' tests: a folder of a test's own under the
// system's temporary folder, removed with everything in it when the test
// ends, and a file's whole text.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

// The whole of a file's bytes; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ScratchFolder {
  explicit ScratchFolder(std::string_view prefix) {
    // A name of its own on every system: the clock and a count.
    static int made = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    do {
      path = std::filesystem::temp_directory_path() /
             (std::string(prefix) + std::to_string(now) + "-" + std::to_string(++made));
    } while (!std::filesystem::create_directory(path));
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path path;
};
