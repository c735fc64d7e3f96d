#pragma once
// The window program's command line, in the usual GNU form: long options,
// each argument either after '=' or as the next word.

#include <span>
#include <string>
#include <string_view>

namespace hosts::sdl {

struct Options {
  bool fullscreen = false;  // start full screen
  bool calm = false;        // no holds after full-screen fills
  std::string pictures;     // the pictures' folder; empty: looked for
  std::string record;       // a recording to write as the game is played; empty: none
  std::string replay;       // a recording to play back in the window; empty: none
  std::string pack;         // a folder of pictures in place of the game's own; empty: none
  std::string check;        // a folder whose pictures to check, with no window; empty: play
  bool narrate = false;     // the screen in words on standard output
  bool notes = true;        // notes over the picture (--no-notes: the title alone)
  bool go_on = false;       // --continue: the last kept game that has not ended
  bool games = false;       // list the kept games
  std::string go_on_with;   // --continue N or FILE: that kept game; empty: the last
};

enum class OptionsOutcome { play, help, version, error };

struct ParsedOptions {
  OptionsOutcome outcome = OptionsOutcome::play;
  Options options;
  std::string error;  // for OptionsOutcome::error: one line naming the option
};

// `args` are the words after the program's name.
ParsedOptions parse_options(std::span<const std::string_view> args);

// How the usage text is laid out: in columns for a terminal's fixed-width
// font, or a line an option for a message box, whose letters are of unequal
// widths and whose columns would not line up.
enum class UsageLayout { columns, lines };

// The usage text, ending in a newline.
std::string usage_text(UsageLayout layout = UsageLayout::columns);

}  // namespace hosts::sdl
