#pragma once
// A bot that plays whole campaigns on the scripted host with random keys,
// random lines and random start times, over picture folders that may be
// good, foreign or damaged.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bot {

enum class Ending : std::uint8_t {
  ending_screen,  // the campaign won
  defeat_screen,
  fatal_error,  // a report and one key
  break_key,    // Ctrl+C or Ctrl+Break at the command line
  bad,          // anything else: script ran out, tick budget, wrong status
};

struct GameResult {
  Ending ending = Ending::bad;
  int status = -1;
  std::string last_lines;  // the trace's tail, for a failure message
};

// The script and start time of game `seed`.
struct Game {
  std::string script;
  std::string start_time;
};
Game make_game(std::uint64_t seed);

// Plays one game in the current directory.
GameResult play(const Game& game);

// Ways a picture folder can be spoiled.
enum class Damage : std::uint8_t {
  none,
  cut_short,
  bytes_changed,
  missing,
  empty,
  directory,
  foreign
};

// Copies the pictures of `source` into `target`, damaging some of them as
// `damage` says (chosen by `seed`); `foreign` puts files of `foreign_dir` in
// their place.
void make_picture_folder(const std::filesystem::path& source, const std::filesystem::path& target,
                         Damage damage, std::uint64_t seed,
                         const std::filesystem::path& foreign_dir = {});

// The 35 picture names of the game.
const std::vector<std::string>& picture_names();

}  // namespace bot
