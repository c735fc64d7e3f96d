#pragma once
// The files of --record and --replay, opened before the window is.

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "recording/script.h"

namespace hosts::sdl {

// What --record and --replay ask for.
struct Recording {
  std::FILE* record = nullptr;                               // written as the game goes
  std::optional<std::deque<recording::ScriptEvent>> replay;  // played back
  bool replay_calm = false;  // the recording to play was made with reduced flashing
};

// Opens the file to write (`record`) or reads and parses the one to play
// (`replay`); an empty name asks for nothing. On a file that cannot be had,
// writes one line to standard error and returns nothing.
std::optional<Recording> open_recording(const std::string& record, const std::string& replay);

// The recording's first line: the program, its version and the local time,
// and whether the game starts with reduced flashing.
std::string recording_heading(bool calm = false);

}  // namespace hosts::sdl
