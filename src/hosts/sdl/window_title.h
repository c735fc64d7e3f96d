#pragma once
// A note in the window's title for a few seconds ("screenshot saved to
// ..."), after which the title is what it was before.

#include <SDL.h>

#include <chrono>
#include <string>
#include <string_view>

namespace hosts::sdl {

inline constexpr auto title_note_length = std::chrono::seconds(4);
// The first start's flashing warning stays longer.
inline constexpr auto warning_note_length = std::chrono::seconds(12);

// The window's own key that plays on in a replay, from the turn on show
// (at the title it names the kept game it goes on with).
inline constexpr std::string_view take_over_key_note = "F5 takes over";
// Said when a kept game cannot go on as it plays again, where no line says why.
inline constexpr std::string_view astray_note = "the last game cannot go on: a new game begins";
// Said once when this game's recording cannot be kept.
inline constexpr std::string_view not_kept_note = "this game is not being kept";

struct TitleNote {
  std::string base;  // the title without the note; empty while no note shows
  std::string text;  // the note
  std::chrono::steady_clock::time_point until{};
};

// "BASE - NOTE", the title while a note shows: plain ASCII, which SDL sets
// on X whatever the locale.
std::string noted_title(std::string_view base, std::string_view note);

// Shows `note` after the window's title from `now` on, for `length`.
void show_title_note(TitleNote& note, SDL_Window* window, std::string_view text,
                     std::chrono::steady_clock::time_point now,
                     std::chrono::steady_clock::duration length = title_note_length);

// Sets the window's title; while a note shows, the title under it, so that
// the note's end shows this one.
void set_window_title(TitleNote& note, SDL_Window* window, std::string_view title);

// Puts the title back once the note's time is over.
void expire_title_note(TitleNote& note, SDL_Window* window,
                       std::chrono::steady_clock::time_point now);

}  // namespace hosts::sdl
