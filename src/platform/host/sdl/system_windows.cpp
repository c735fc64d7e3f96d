#include "platform/host/sdl/system.h"

#include <SDL.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace platform::sdl {

std::tm local_time(std::time_t seconds) {
  std::tm local{};
  localtime_s(&local, &seconds);
  return local;
}

QuietStderr::QuietStderr() : saved(_dup(2)) {
  const int null = _open("NUL", _O_WRONLY);
  if (null >= 0) {
    _dup2(null, 2);
    _close(null);
  }
}

QuietStderr::~QuietStderr() {
  if (saved >= 0) {
    _dup2(saved, 2);
    _close(saved);
  }
}

void report_start_failure(std::string_view line) {
  // Started from a command line that catches it, standard error shows the
  // line; a program started by double-click has none, so a box tells it too.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  const std::string text(line);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Voldram", text.c_str(), nullptr);
}

}  // namespace platform::sdl
