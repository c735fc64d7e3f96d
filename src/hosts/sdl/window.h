#pragma once
// The window's thread: opens the window, starts the game on a thread of its
// own, and then runs SDL's events and shows the screen until the process ends.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/sdl/recording_files.h"
#include "recording/keeper.h"
#include "recording/kept_games.h"

namespace platform {
struct Machine;
}

namespace hosts::sdl {

struct Presenter;

// For benchmarks and tests: called on the window's thread.
struct WindowHooks {
  std::function<void(const Presenter&)> changed;    // a changed frame read, before it is drawn
  std::function<void(const Presenter&)> presented;  // after each changed frame is presented
  std::function<void()> turn;  // each turn of the event loop, before its events
};

// The game kept as it is played (see recording/keeper.h).
struct KeptStart {
  std::function<std::FILE*()> create;       // a new game's file, at its first key; null: none
  std::function<void()> forget;             // removes the file `create` made last
  std::string not_kept;                     // the line when it cannot be made or written
  recording::PicturesPlayed here;           // what this run plays with
  std::optional<recording::GoingOn> go_on;  // --continue: this game, at once
  // Offered at the title, newest first: F5 goes on with the first, and
  // again, before the player plays on, with the next.
  std::vector<recording::KeptChoice> offers;
  // Opens an offered game to go on; nothing, with why, when it cannot.
  std::function<std::optional<recording::GoingOn>(const recording::KeptChoice&, std::string& why)>
      open;
  std::string note;  // what the kept games need said as the window shows; empty: nothing
};

// How the window starts.
struct WindowStart {
  bool fullscreen = false;
  std::string pack;                         // the pack's folder, absolute; empty: none
  Recording recording;                      // --record or --replay
  bool calm = false;                        // reduced flashing as the game starts
  bool narrate = false;                     // each new line of the narration on standard output
  std::string first_note;                   // for the title as the window first shows; empty: none
  std::string held_note;                    // over the picture until a key; empty: none
  std::string start_note;                   // for a few seconds as it first shows; empty: none
  std::function<void()> held_note_seen;     // after the key that ended the held note
  bool notes = true;                        // notes over the picture, not only in the title
  std::function<void(bool)> calm_switched;  // after F9, with the new setting
  std::string picture_folders;              // where pictures are looked for, to name a missing one
  KeptStart kept;
};

// The smallest window the window manager lets the player make.
inline constexpr int minimum_width = 640;
inline constexpr int minimum_height = 480;

// Names the windows' class for the desktop (X11's WM_CLASS, Wayland's app
// id): before SDL's video starts.
void set_window_class();

// Never returns: the process ends with the game's exit status, with 0 when
// the window is closed, and with 1 (after one line on standard error) when
// no window can be opened, SDL's offscreen or dummy driver included unless
// SDL_VIDEODRIVER asked for it. With a recording to write, the game is
// written to it as it goes; with one to play, the game plays it and the
// viewer's keys are ignored, but Esc, which ends the program with status 0.
[[noreturn]] void run_window_host(const std::function<void(platform::Machine&)>& game,
                                  const WindowHooks& hooks = {}, const WindowStart& start = {});

}  // namespace hosts::sdl
