#pragma once
// The files of --record and --replay, opened before the window is.

#include <cstdio>
#include <deque>
#include <filesystem>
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
  std::string said;          // what the player is told of the file as the window shows
};

// Opens the file to write (`record`) or reads and parses the one to play
// (`replay`); an empty name asks for nothing. A file to write that is there
// already is kept: the recording goes to a new name beside it
// (free_recording_name), which `said` names. On a file that cannot be had,
// reports why (report_start_failure) and returns nothing, or, for a
// recording of a newer format, a Recording whose `status` the program ends
// with.
std::optional<Recording> open_recording(const std::string& record, const std::string& replay);

// `wanted` when no file is there, else the first of NAME-2.EXT, NAME-3.EXT...
// beside it that is free.
std::filesystem::path free_recording_name(const std::filesystem::path& wanted);

// The recording's first line: the program, its version and the local time,
// and whether the game starts with reduced flashing.
std::string recording_heading(bool calm = false);

}  // namespace hosts::sdl
