#pragma once
// The picture checker: reads the game's 35 pictures as the game does (the
// same file lookup, the same loader) on a host of its own that shows nothing
// and never pauses, and says in a player's words what the game would make of
// each one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace checker {

// How the game uses a picture, which decides what is checked beyond the
// loader's verdict.
enum class PictureRole : std::uint8_t {
  screen,        // shown full-screen between the battles, or as a stage 1 to 3 scene
  battle,        // a battle screen of stages 1 to 3: text is printed over it
  final_battle,  // the final stage's battle screen: text, and the drawn scenes over it
};

struct GamePicture {
  std::string name;
  std::string when;  // when the game shows it, in a player's words
  PictureRole role = PictureRole::screen;
};

// The 35 pictures in the order the game first shows them.
std::vector<GamePicture> game_pictures();

struct CheckReport {
  std::vector<std::string> lines;  // one a problem, each naming its file; then the summary
  bool playable = true;            // no picture ends the game, and the folder holds one of them
};

// Checks the pictures of the current directory as the game would read them
// there, and names the files there that look like pictures of the game's but
// that it would not read. `label` names the folder in the summary line.
CheckReport check_pictures(std::string_view label);

}  // namespace checker
