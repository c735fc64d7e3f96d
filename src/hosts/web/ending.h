#pragma once
// How a game on the page ended, for the page's end message: told from the
// game's own account of itself (its trace lines and report lines) and the
// exit status, so that the game is left as it is.

#include <string>
#include <string_view>

namespace hosts::web {

// `recording`: a recording watched that the game cannot follow (the
// playback's status), said by its last report line.
enum class Ending { won, lost, broken_off, error, recording };

struct EndingWatch {
  bool broken_off = false;   // the command input's break
  bool defeated = false;     // the defeat screen was shown
  bool fatal = false;        // the fatal error report was shown
  std::string fatal_report;  // the report line of the fatal error, with its file
  std::string last_report;   // the last report line of all
};

// One trace line of the game ("picture lose1.gif", "# break", "fatal_error 5").
void watch_trace(EndingWatch& watch, std::string_view line);

// One report line ("intro1.gif: Illegal function call (error 5)").
void watch_report(EndingWatch& watch, std::string_view line);

Ending ending_of(const EndingWatch& watch, int status);

// The line the page shows under the end's message: the fatal error's report
// line, or the report of a recording that cannot be followed; else empty.
std::string_view ending_line(const EndingWatch& watch, Ending ending);

// The word the page's script reads: "won", "lost", "broken-off", "error" or
// "recording".
std::string_view ending_name(Ending ending);

}  // namespace hosts::web
