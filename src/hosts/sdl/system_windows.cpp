#include "hosts/sdl/system.h"

#include <SDL.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace hosts::sdl {

std::FILE* create_file(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"wb"); }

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

// The system's own exit would first wind down every library, which under
// Wine can outlast the patience of its server: it then kills the process,
// and the exit status is lost. Terminating skips that, keeping the status.
void end_process_now(int status) {
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::_Exit(status);
}

void report_start_failure(std::string_view line) {
  // Started from a command line that catches it, standard error shows the
  // line; a program started by double-click has none, so a box tells it too.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  const std::string text(line);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Voldram", text.c_str(), nullptr);
}

void show_program_text(std::string_view text, bool error) {
  std::FILE* out = error ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  // A GUI program's streams lead nowhere when it was not started with them
  // redirected, so the player would see nothing at all.
  if (GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE) != nullptr) return;
  const std::string shown(text);
  SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, "Voldram",
                           shown.c_str(), nullptr);
}

}  // namespace hosts::sdl
