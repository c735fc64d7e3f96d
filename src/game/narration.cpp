#include "game/narration.h"

#include "platform/machine.h"

namespace game {

namespace {

struct PictureLine {
  std::string_view file_name;
  std::string_view line;
  bool in_play = true;  // shown while a game is in progress
};

// Every picture the game shows, in the order of play.
constexpr std::array<PictureLine, 35> picture_lines{{
    {"intro1.gif", "Voldram. Your tank and cannon at sunset. Press any key.", false},
    {"map1.gif", "Map. Stage 1: the desert outpost. Press any key."},
    {"battle1.gif",
     "Battle, stage 1: the desert outpost. An armoured car faces your tank and cannon."},
    {"tankatk1.gif", "Tank attack: the tank fires at the armoured car."},
    {"canatk1.gif", "Cannon attack: the cannon fires at the armoured car."},
    {"tankspc1.gif", "Tank special: a volley of rockets."},
    {"canspc1.gif", "Cannon special: a barrage falls on the armoured car."},
    {"combo1.gif", "Combo attack: tank and cannon fire together."},
    {"enemy1.gif", "Enemy attack: the armoured car fires back."},
    {"enemyc.gif", "Enemy special: the armoured car's great blast."},
    {"win1.gif", "Victory."},
    {"upgrade.gif", "Repaired and upgraded. Press any key."},
    {"map2.gif", "Map. Stage 2: the forest. Press any key."},
    {"battle2.gif", "Battle, stage 2: the forest at dusk. An enemy tank waits in the trees."},
    {"tank2.gif", "Tank attack: the tank fires through the forest."},
    {"cannon2.gif", "Cannon attack: the cannon fires at the enemy tank."},
    {"tanks2.gif", "Tank special in the forest."},
    {"cannons2.gif", "Cannon special: a barrage over the trees."},
    {"combo2.gif", "Combo attack: the enemy tank is engulfed."},
    {"enemy2.gif", "Enemy attack: the enemy tank fires from cover."},
    {"enemyc2.gif", "Enemy special: the enemy tank's heavy shot."},
    {"map3.gif", "Map. Stage 3: the snow pass. Press any key."},
    {"battle3.gif", "Battle, stage 3: the snow pass. Enemy artillery holds the pass."},
    {"tanka3.gif", "Tank attack: the tank fires across the snow."},
    {"cannona3.gif", "Cannon attack: the cannon fires across the pass."},
    {"tanks3.gif", "Tank special: an avalanche of sparks."},
    {"cannons3.gif", "Cannon special: a barrage on the emplacement."},
    {"combo3.gif", "Combo attack: the emplacement erupts."},
    {"enemy3.gif", "Enemy attack: the artillery fires down the pass."},
    {"enemys3.gif", "Enemy special: the artillery's heavy salvo."},
    {"win3.gif", "Victory: the snow pass is taken. Press any key."},
    {"map4.gif", "Map. Final stage: the fortress. Press any key."},
    {"endbatt.gif", "Battle, final stage: the fortress at night."},
    {"ending.gif", "The end: the fortress has fallen at dawn. Press any key.", false},
    {"lose1.gif", "Defeat. Press any key.", false},
}};

}  // namespace

std::string_view picture_description(std::string_view file_name) {
  for (const PictureLine& p : picture_lines) {
    if (p.file_name == file_name) return p.line;
  }
  return file_name;
}

bool game_in_progress(const platform::Machine& m) {
  const std::string& shown = m.console.picture;
  if (m.ending) return false;
  // The screen is cleared only between the title and the first map.
  if (shown.empty()) return m.console.paintings > 1;
  for (const PictureLine& p : picture_lines) {
    if (p.file_name == shown) return p.in_play;
  }
  return true;
}

std::vector<std::string> narration_lines(const platform::TextConsole& console) {
  std::vector<std::string> lines;
  if (!console.picture.empty()) lines.emplace_back(picture_description(console.picture));
  for (int row = 1; row <= platform::text_rows; ++row) {
    const std::string_view text = platform::cell_row(console, row);
    if (!text.empty()) lines.emplace_back(text);
  }
  return lines;
}

std::vector<std::string> narration_news(const platform::TextConsole& console, NarrationLog& log) {
  std::vector<std::string> news;
  if (console.paintings != log.paintings) {
    log = NarrationLog{console.paintings, {}};
    if (!console.picture.empty()) news.emplace_back(picture_description(console.picture));
  }
  for (int row = 1; row <= platform::text_rows; ++row) {
    const std::string_view text = platform::cell_row(console, row);
    std::string& said = log.rows[row - 1];
    if (text == said) continue;
    said = text;
    if (!text.empty()) news.emplace_back(text);
  }
  return news;
}

}  // namespace game
