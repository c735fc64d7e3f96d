#include "bot.h"

#include <array>
#include <fstream>
#include <random>
#include <sstream>

#include "main.h"
#include "test_machine.h"

namespace bot {

namespace {

// Keys of the whole editing table that the bot may press inside a line. The
// break keys are rare, so that most games reach an end screen.
constexpr std::array editing_keys{
    "Left",       "Right",     "Home",       "End",      "Del",       "Backspace", "Ins",
    "Esc",        "Tab",       "Up",         "Down",     "PgUp",      "PgDn",      "F1",
    "F12",        "Ctrl+Left", "Ctrl+Right", "Ctrl+End", "Ctrl+Home", "Ctrl+PgDn", "Shift+Tab",
    "Ctrl+2",     "Alt+X",     "Alt+5",      "Shift+F3", "Ctrl+A",    "Ctrl+B",    "Ctrl+E",
    "Ctrl+F",     "Ctrl+G",    "Ctrl+K",     "Ctrl+N",   "Ctrl+R",    "Ctrl+T",    "Ctrl+U",
    "Ctrl+Enter", "Ctrl+\\",   "Ctrl+]",     "Shift",    "Ctrl",      "Alt",       "CapsLock",
    "Space",
};

constexpr std::array odd_lines{
    "0",    "7",      "-5",    "33",     "  +6  ", "1 2", "2.5",   "3.5",   "1E1",
    "&H1F", "&17",    "12%",   "6x",     "x",      "1,2", "40000", "32768", "&HFFFF",
    "1.5%", "40000%", "1D400", "-32768", "&O777",  "#",   "",
};

std::string pick_time(std::mt19937_64& rng) {
  std::array<char, 16> text{};
  const auto h = static_cast<int>(rng() % 24);
  const auto m = static_cast<int>(rng() % 60);
  const auto s = static_cast<int>(rng() % 60);
  const auto c = static_cast<int>(rng() % 100);
  std::snprintf(text.data(), text.size(), "%02d:%02d:%02d.%02d", h, m, s, c);
  return text.data();
}

}  // namespace

Game make_game(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::ostringstream s;
  auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };

  const int noisy_turns = static_cast<int>(rng() % 120);
  for (int turn = 0; turn < noisy_turns; ++turn) {
    if (chance(10)) s << "ticks " << rng() % 40 << '\n';
    if (chance(15)) s << "key " << editing_keys[rng() % editing_keys.size()] << '\n';
    if (chance(60)) {
      s << "type " << 1 + rng() % 6 << '\n';
    } else if (chance(70)) {
      s << "type " << odd_lines[rng() % odd_lines.size()] << '\n';
    } else {
      // A long line of random printable characters, past the 255 limit at times.
      s << "type ";
      const auto length = rng() % 300;
      for (std::uint64_t i = 0; i < length; ++i) s << static_cast<char>(' ' + 1 + rng() % 94);
      s << '\n';
    }
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
      s << "key " << editing_keys[rng() % editing_keys.size()] << '\n';
    }
    if (rng() % 1000 < 3) s << (chance(50) ? "key Ctrl+C\n" : "key Ctrl+Break\n");
    s << "key Enter\n";
  }
  // Then steady play, which ends every campaign: command 1 alone loses
  // the stage or wins it, and presses leave the waiting screens.
  for (int turn = 0; turn < 700; ++turn) s << "key Shift\nticks 1\ntype 1\nkey Enter\n";
  s << "key Shift\nkey Shift\nkey Shift\n";
  return Game{s.str(), pick_time(rng)};
}

GameResult play(const Game& game) {
  testing_support::TestMachine t(game.script, game.start_time);
  // No game of this script can need more than a day of virtual time.
  t.host->set_tick_budget(24 * 3600 * 19);
  GameResult result;
  result.status = t.run(run_program);
  const auto lines = t.trace_lines();
  for (std::size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i) {
    result.last_lines += lines[i] + "\n";
  }
  std::string last_picture;
  bool fatal = false;
  bool broke = false;
  for (const auto& line : lines) {
    if (line.starts_with("picture ")) last_picture = line.substr(8);
    if (line.starts_with("fatal_error")) fatal = true;
    if (line == "key Ctrl+C" || line == "key Ctrl+Break") broke = true;
  }
  // The fatal error report ends with the failure status, every other end with 0.
  const int expected = fatal ? 1 : 0;
  if (result.status != expected || lines.empty() ||
      lines.back() != "exit " + std::to_string(expected))
    return result;
  if (fatal) {
    result.ending = Ending::fatal_error;
  } else if (last_picture == "ending.gif") {
    result.ending = Ending::ending_screen;
  } else if (last_picture == "lose1.gif") {
    result.ending = Ending::defeat_screen;
  } else if (broke) {
    result.ending = Ending::break_key;
  }
  return result;
}

const std::vector<std::string>& picture_names() {
  static const std::vector<std::string> names{
      "intro1.gif",   "map1.gif",     "map2.gif",     "map3.gif",    "map4.gif",    "battle1.gif",
      "tankatk1.gif", "canatk1.gif",  "tankspc1.gif", "canspc1.gif", "combo1.gif",  "enemy1.gif",
      "enemyc.gif",   "battle2.gif",  "tank2.gif",    "cannon2.gif", "tanks2.gif",  "cannons2.gif",
      "combo2.gif",   "enemy2.gif",   "enemyc2.gif",  "battle3.gif", "tanka3.gif",  "cannona3.gif",
      "tanks3.gif",   "cannons3.gif", "combo3.gif",   "enemy3.gif",  "enemys3.gif", "endbatt.gif",
      "win1.gif",     "win3.gif",     "upgrade.gif",  "lose1.gif",   "ending.gif",
  };
  return names;
}

void make_picture_folder(const std::filesystem::path& source, const std::filesystem::path& target,
                         Damage damage, std::uint64_t seed,
                         const std::filesystem::path& foreign_dir) {
  namespace fs = std::filesystem;
  std::mt19937_64 rng(seed);
  fs::remove_all(target);
  fs::create_directories(target);
  std::vector<fs::path> foreign;
  if (damage == Damage::foreign && fs::is_directory(foreign_dir)) {
    for (const auto& entry : fs::directory_iterator(foreign_dir)) {
      if (entry.path().extension() == ".gif") foreign.push_back(entry.path());
    }
    std::sort(foreign.begin(), foreign.end());
  }
  for (const auto& name : picture_names()) {
    const fs::path from = source / name;
    const fs::path to = target / name;
    const bool spoil = damage != Damage::none && rng() % 3 == 0;
    if (!spoil) {
      if (fs::exists(from)) fs::copy_file(from, to);
      continue;
    }
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    switch (damage) {
      case Damage::none: break;
      case Damage::cut_short: bytes.resize(bytes.empty() ? 0 : rng() % bytes.size()); break;
      case Damage::bytes_changed:
        for (int i = 0; i < 8 && !bytes.empty(); ++i)
          bytes[rng() % bytes.size()] = static_cast<char>(rng());
        break;
      case Damage::missing: continue;
      case Damage::empty: bytes.clear(); break;
      case Damage::directory: fs::create_directory(to); continue;
      case Damage::foreign:
        if (!foreign.empty()) {
          fs::copy_file(foreign[rng() % foreign.size()], to);
          continue;
        }
        break;
    }
    std::ofstream out(to, std::ios::binary);
    out << bytes;
  }
}

}  // namespace bot
