#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include <unistd.h>

#include "bot.h"

namespace fs = std::filesystem;

namespace {

const fs::path picture_dir = VOLDRAM_PICTURE_DIR;
const fs::path gif_suite = fs::path(VOLDRAM_SOURCE_DIR) / ".." / "shared" / "gif-suite";

// Plays `games` games from `first_seed` in a folder made from the generated
// pictures with `damage`, and fails on any game that ends off the game's paths.
void play_games(bot::Damage damage, int games, std::uint64_t first_seed) {
  if (!fs::is_directory(picture_dir)) GTEST_SKIP() << "no generated pictures in " << picture_dir;
  if (damage == bot::Damage::foreign && !fs::is_directory(gif_suite)) GTEST_SKIP() << "no GIF suite";
  const fs::path home = fs::current_path();
  // One folder a process, so that runs side by side do not meet.
  const fs::path folder = fs::temp_directory_path() /
                          ("voldram-bot-" + std::to_string(getpid()) + "-" + std::to_string(first_seed));
  std::map<bot::Ending, int> endings;
  for (int i = 0; i < games; ++i) {
    const std::uint64_t seed = first_seed + static_cast<std::uint64_t>(i);
    bot::make_picture_folder(picture_dir, folder, damage, seed, gif_suite);
    fs::current_path(folder);
    const bot::GameResult result = bot::play(bot::make_game(seed));
    fs::current_path(home);
    ++endings[result.ending];
    EXPECT_NE(result.ending, bot::Ending::bad)
        << "game " << seed << " ended with status " << result.status << " after:\n" << result.last_lines;
  }
  fs::remove_all(folder);
  std::cout << "games " << games << ": ending " << endings[bot::Ending::ending_screen] << ", defeat "
            << endings[bot::Ending::defeat_screen] << ", fatal error " << endings[bot::Ending::fatal_error]
            << ", break " << endings[bot::Ending::break_key] << '\n';
}

}  // namespace

TEST(Bot, GeneratedPictures) { play_games(bot::Damage::none, 80, 1000); }
TEST(Bot, PicturesCutShort) { play_games(bot::Damage::cut_short, 30, 2000); }
TEST(Bot, PicturesWithChangedBytes) { play_games(bot::Damage::bytes_changed, 40, 3000); }
TEST(Bot, PicturesMissing) { play_games(bot::Damage::missing, 20, 4000); }
TEST(Bot, PicturesEmpty) { play_games(bot::Damage::empty, 20, 5000); }
TEST(Bot, DirectoriesInPlaceOfPictures) { play_games(bot::Damage::directory, 20, 6000); }
TEST(Bot, ForeignPicturesFromTheGifSuite) { play_games(bot::Damage::foreign, 40, 7000); }
