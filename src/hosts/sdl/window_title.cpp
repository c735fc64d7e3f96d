#include "hosts/sdl/window_title.h"

namespace hosts::sdl {

std::string noted_title(std::string_view base, std::string_view note) {
  return std::string(base) + " - " + std::string(note);
}

void show_title_note(TitleNote& note, SDL_Window* window, std::string_view text,
                     std::chrono::steady_clock::time_point now,
                     std::chrono::steady_clock::duration length) {
  // A second note replaces the first, over the same title.
  if (note.base.empty()) note.base = SDL_GetWindowTitle(window);
  note.text = text;
  note.until = now + length;
  SDL_SetWindowTitle(window, noted_title(note.base, text).c_str());
}

void set_window_title(TitleNote& note, SDL_Window* window, std::string_view title) {
  if (note.base.empty()) {
    SDL_SetWindowTitle(window, std::string(title).c_str());
    return;
  }
  note.base = title;
  SDL_SetWindowTitle(window, noted_title(note.base, note.text).c_str());
}

void expire_title_note(TitleNote& note, SDL_Window* window,
                       std::chrono::steady_clock::time_point now) {
  if (note.base.empty() || now < note.until) return;
  SDL_SetWindowTitle(window, note.base.c_str());
  note.base.clear();
}

}  // namespace hosts::sdl
