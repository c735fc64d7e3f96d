#pragma once
// The screen in words, for players who cannot see it: one short line for
// each of the game's pictures, then the text the console wrote over it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace platform {
struct Machine;
}

namespace game {

// What a picture shows, in one line; the file name itself for a picture
// the game does not know.
std::string_view picture_description(std::string_view file_name);

// The screen as it stands: the picture's line, when a picture is under the
// text, then every row that holds text, top to bottom.
std::vector<std::string> narration_lines(const platform::TextConsole& console);

// Whether leaving now would lose a game in progress: not before the first
// picture, on the title, on the ending or the defeat screen, or once the
// program has begun to end.
bool game_in_progress(const platform::Machine& m);

// What has been said so far, for a reader that only ever adds lines.
struct NarrationLog {
  std::uint32_t paintings = 0;  // the console's count when last read
  std::array<std::string, platform::text_rows> rows;
};

// The lines to add since `log` was last brought up to date: the picture's
// line and all its text after a new picture or a cleared screen, else the
// rows whose text has changed.
std::vector<std::string> narration_news(const platform::TextConsole& console, NarrationLog& log);

}  // namespace game
