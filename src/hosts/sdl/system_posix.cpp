#include "hosts/sdl/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>

#include "hosts/sdl/message_box.h"
#include "hosts/sdl/own_box.h"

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

std::filesystem::path system_pictures_folder() { return {}; }

std::filesystem::path system_config_folder() {
  // Only an absolute XDG_CONFIG_HOME counts, as the XDG rules say.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".config";
  return {};
}

std::filesystem::path kept_games_folder() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "voldram";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "state" / "voldram";
  }
  return {};
}

long process_id() { return static_cast<long>(getpid()); }

void let_large_writes_fail() { std::signal(SIGXFSZ, SIG_IGN); }

// A program started from a desktop menu has its standard error in a log, or
// nowhere: only a terminal is seen.
bool stderr_is_terminal() { return isatty(2) != 0; }

// From a desktop menu standard output is the session's log, or nowhere; a
// pipe, as to a speech program, is read.
bool stdout_is_read() {
  struct stat out {};
  return isatty(1) != 0 || (fstat(1, &out) == 0 && S_ISFIFO(out.st_mode));
}

std::string_view narration_advice() {
  return "To hear it, start the game from a terminal that a screen reader reads (Orca), or pipe "
         "it to a speech program: voldram --narrate | espeak-ng";
}

void show_program_text(std::string_view text, bool error, std::string_view box_text) {
  std::FILE* out = error ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  // Started from a desktop menu, the program has no terminal: a usage error
  // would end it unseen. Help and the checker's lines are asked for from one.
  if (error)
    show_error_box(cannot_start_title, without_program_name(box_text.empty() ? text : box_text));
}

// No dialog program or system font is asked for: a desktop may have none.
bool show_system_box(BoxKind /*kind*/, std::string_view title, std::string_view text) {
  return show_own_box(title, text);
}

std::filesystem::path installed_pictures(std::string_view from_bin) { return from_bin; }

std::string_view no_pictures_advice() {
  return "Install the game again, or start it with --pictures FOLDER, a folder that holds "
         "intro1.gif and the other pictures.";
}

}  // namespace hosts::sdl
