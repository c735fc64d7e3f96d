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

// The pictures a game was played with, named in comment lines right after
// the recording's format line: "# pictures FOLDER" (where the game's own
// pictures were read, its current folder) and "# pack FOLDER" (the pack),
// absolute and in UTF-8. Empty where none was named.
struct PicturesPlayed {
  std::string pictures;
  std::string pack;
  bool operator==(const PicturesPlayed&) const = default;
};

// The lines for `played`, each ending in a new line; none for an empty field.
std::string picture_lines(const PicturesPlayed& played);

// The pictures a recording's text names: only the comment lines before its
// first event count, as a later "# pack" is the game's own account.
PicturesPlayed read_pictures_played(std::string_view text);

// The stage whose battle picture `name` is, or 0: a game that has opened
// one has reached a battle's command line.
int stage_of_picture(std::string_view name);

}  // namespace recording
