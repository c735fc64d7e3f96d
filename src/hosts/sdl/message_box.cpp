#include "hosts/sdl/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/sdl/system.h"

namespace hosts::sdl {

bool wants_message_box() {
  const char* off = std::getenv(no_message_box_variable);
  if (off != nullptr && *off != '\0') return false;
  return !stderr_is_terminal();
}

namespace {

bool show_box(Uint32 kind, std::string_view title, std::string_view text) {
  if (!wants_message_box()) return false;
  const std::string shown_title(title);
  const std::string shown(text);
  // Fails at once where there is no display to show it on: standard error
  // has said it already.
  return SDL_ShowSimpleMessageBox(kind, shown_title.c_str(), shown.c_str(), nullptr) == 0;
}

}  // namespace

bool show_error_box(std::string_view title, std::string_view text) {
  return show_box(SDL_MESSAGEBOX_ERROR, title, text);
}

bool show_info_box(std::string_view title, std::string_view text) {
  return show_box(SDL_MESSAGEBOX_INFORMATION, title, text);
}

void report_start_failure(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  show_error_box(cannot_start_title, line);
}

}  // namespace hosts::sdl
