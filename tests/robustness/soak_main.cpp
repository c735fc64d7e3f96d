// voldram-soak GAMES [FIRST_SEED]: plays as many bot games as asked over
// generated, damaged and foreign pictures, and prints the endings.

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include <unistd.h>

#include "bot.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::cerr << "usage: voldram-soak GAMES [FIRST_SEED]\n";
    return 2;
  }
  const long games = std::stol(argv[1]);
  const std::uint64_t first = argc > 2 ? std::stoull(argv[2]) : 1;
  const fs::path pictures = VOLDRAM_PICTURE_DIR;
  const fs::path suite = fs::path(VOLDRAM_SOURCE_DIR) / ".." / "shared" / "gif-suite";
  const fs::path home = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / ("voldram-soak-" + std::to_string(getpid()));
  std::map<bot::Ending, long> endings;
  long bad = 0;
  for (long i = 0; i < games; ++i) {
    const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
    const auto damage = static_cast<bot::Damage>(seed % 7);
    bot::make_picture_folder(pictures, folder, damage, seed, suite);
    fs::current_path(folder);
    const auto result = bot::play(bot::make_game(seed));
    fs::current_path(home);
    ++endings[result.ending];
    if (result.ending == bot::Ending::bad) {
      ++bad;
      std::cerr << "game " << seed << ": status " << result.status << "\n" << result.last_lines;
    }
  }
  fs::remove_all(folder);
  std::cout << games << " games: ending " << endings[bot::Ending::ending_screen] << ", defeat "
            << endings[bot::Ending::defeat_screen] << ", fatal error " << endings[bot::Ending::fatal_error]
            << ", break " << endings[bot::Ending::break_key] << ", bad " << bad << '\n';
  return bad == 0 ? 0 : 1;
}
