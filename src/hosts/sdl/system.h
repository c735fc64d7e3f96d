#pragma once
// What the window host asks of the operating system beyond SDL; one form per
// system, system_posix.cpp and system_windows.cpp, picked by the build.

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>

namespace hosts::sdl {

// A new file at `path` (any letters the system allows), written in binary:
// the same bytes on every system. Null when it cannot be made.
std::FILE* create_file(const std::filesystem::path& path);

// The local calendar time of `seconds`.
std::tm local_time(std::time_t seconds);

// Standard error led nowhere while the record lives: the sound library
// complains there when the machine has no sound card, and a game without
// sound has nothing to report.
struct QuietStderr {
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
  int saved;
};

// Ends the process with `status` at once, standard streams flushed, without
// running the libraries' exit code: the window host has closed what it
// opened, and the game thread may be anywhere.
[[noreturn]] void end_process_now(int status);

// Tells the player why the game cannot start: one line on standard error,
// and where a program has no terminal, a message box as well
// (message_box.cpp, the same on every system).
void report_start_failure(std::string_view line);

// The system's own folder for the user's pictures (Windows: Pictures), or
// empty where the desktop names it otherwise (XDG, in screenshot.cpp).
std::filesystem::path system_pictures_folder();

// The user's configuration folder: XDG_CONFIG_HOME, else ~/.config; on
// Windows the application data folder. Empty when none is known.
std::filesystem::path system_config_folder();

// The installed copy's pictures, relative to the executable's folder, from
// the build's install layout (`from_bin`); empty where a copy is never
// installed so (Windows: the game is its unpacked zip).
std::filesystem::path installed_pictures(std::string_view from_bin);

// What a player without the pictures can do, after the folders looked in.
std::string_view no_pictures_advice();

// The user's folder for the games kept as they are played: on Linux
// XDG_STATE_HOME/voldram, else ~/.local/state/voldram; on Windows
// %LOCALAPPDATA%\voldram. Empty when none is known.
std::filesystem::path kept_games_folder();

// This process's id, which tells two games at once apart.
long process_id();

// A write past the process's file size limit fails as on a full disk (the
// game goes on, not kept) instead of ending the process (SIGXFSZ on POSIX).
void let_large_writes_fail();

// True when standard error leads to a terminal or console that the player
// sees, or to a file or pipe that whoever started the program reads.
bool stderr_is_terminal();

enum class BoxKind { error, info };

// A message box, shown at once and closed by the player: on Windows the
// system's, elsewhere the program's own (own_box.h). False when none can be
// shown. Asks nothing of VOLDRAM_NO_MESSAGE_BOX: message_box.h does.
bool show_system_box(BoxKind kind, std::string_view title, std::string_view text);

// True when standard output leads where --narrate's lines are read: a
// terminal or a pipe (a speech program); on Windows also a file, as a GUI
// program's output is only ever one when the player redirected it. On
// Linux a file is not counted: a desktop session's log is one.
bool stdout_is_read();

// How to hear --narrate's lines, after where they go.
std::string_view narration_advice();

// The text of --help, --version or a usage error: on standard output (or
// standard error for an error), and where a program has no terminal, in a
// message box as well, as `box_text` when that is given.
void show_program_text(std::string_view text, bool error, std::string_view box_text = {});

}  // namespace hosts::sdl
