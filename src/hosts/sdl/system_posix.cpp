#include "hosts/sdl/system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace hosts::sdl {

std::FILE* create_file(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wb"); }

std::tm local_time(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

QuietStderr::QuietStderr() : saved(dup(2)) {
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 2);
    close(null);
  }
}

QuietStderr::~QuietStderr() {
  if (saved >= 0) {
    dup2(saved, 2);
    close(saved);
  }
}

void end_process_now(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

void report_start_failure(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

void show_program_text(std::string_view text, bool error) {
  std::FILE* out = error ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

}  // namespace hosts::sdl
