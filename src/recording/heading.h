#pragma once
// What a recording's first line says of how it was played, beyond the game's
// events: a recording made with reduced flashing says so, and plays back
// with it wherever it is replayed.

#include <ctime>
#include <string>
#include <string_view>

namespace recording {

// Ends the heading of a recording made with reduced flashing.
inline constexpr std::string_view calm_heading = ", with reduced flashing";

// A recording's heading, its first line after "# ": the program, where and
// when (the host's local time) it was made, and whether with reduced flashing.
// `place` is empty, or where it was made ("on the page").
std::string recording_heading(const std::tm& local, std::string_view place, bool calm);

// The hour and minute ("23:15") a heading says its recording was made, or
// empty when it says none.
std::string heading_began(std::string_view first_line);

// True when `first_line` (as written, "# " included) is such a heading.
inline bool heading_says_calm(std::string_view first_line) {
  if (!first_line.empty() && first_line.back() == '\r') first_line.remove_suffix(1);
  return first_line.starts_with("# ") && first_line.ends_with(calm_heading);
}

}  // namespace recording
