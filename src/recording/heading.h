#pragma once
// What a recording's first line says of how it was played, beyond the game's
// events: a recording made with reduced flashing says so, and plays back
// with it wherever it is replayed.

#include <string_view>

namespace recording {

// Ends the heading of a recording made with reduced flashing.
inline constexpr std::string_view calm_heading = ", with reduced flashing";

// True when `first_line` (as written, "# " included) is such a heading.
inline bool heading_says_calm(std::string_view first_line) {
  if (!first_line.empty() && first_line.back() == '\r') first_line.remove_suffix(1);
  return first_line.starts_with("# ") && first_line.ends_with(calm_heading);
}

}  // namespace recording
