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
  int status = 0;            // not 0: a sound recording this program cannot play; end with it
};

// Opens the file to write (`record`) or reads and parses the one to play
// (`replay`); an empty name asks for nothing. On a file that cannot be had,
// writes one line to standard error and returns nothing, or, for a recording
// of a newer format, a Recording whose `status` the program ends with.
std::optional<Recording> open_recording(const std::string& record, const std::string& replay);

// The recording's first line: the program, its version and the local time,
// and whether the game starts with reduced flashing.
std::string recording_heading(bool calm = false);

}  // namespace hosts::sdl
