#include "game/narration.h"

#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/machine.h"

namespace game {

namespace {

struct PictureLine {
  std::string_view file_name;
  std::string_view line;
  bool in_play = true;       // shown while a game is in progress
  std::string_view enemy{};  // on a battle screen: whom the player fights
};

// Every picture the game shows, in the order of play. A wait for a key is
// said where the game waits, not here: win1.gif waits after stage 1 only.
constexpr std::array<PictureLine, 35> picture_lines{{
    {"intro1.gif", "Voldram. Your tank and cannon at sunset.", false},
    {"map1.gif", "Map. Stage 1: the desert outpost."},
    {"battle1.gif",
     "Battle, stage 1: the desert outpost. An armoured car faces your tank and cannon.", true,
     "the armoured car"},
    {"tankatk1.gif", "Tank attack: the tank fires at the armoured car."},
    {"canatk1.gif", "Cannon attack: the cannon fires at the armoured car."},
    {"tankspc1.gif", "Tank special: a volley of rockets."},
    {"canspc1.gif", "Cannon special: a barrage falls on the armoured car."},
    {"combo1.gif", "Combo attack: tank and cannon fire together."},
    {"enemy1.gif", "Enemy attack: the armoured car fires back."},
    {"enemyc.gif", "Enemy special: the armoured car's great blast."},
    {"win1.gif", "Victory."},
    {"upgrade.gif", "Repaired and upgraded."},
    {"map2.gif", "Map. Stage 2: the forest."},
    {"battle2.gif", "Battle, stage 2: the forest at dusk. An enemy tank waits in the trees.", true,
     "the enemy tank"},
    {"tank2.gif", "Tank attack: the tank fires through the forest."},
    {"cannon2.gif", "Cannon attack: the cannon fires at the enemy tank."},
    {"tanks2.gif", "Tank special in the forest."},
    {"cannons2.gif", "Cannon special: a barrage over the trees."},
    {"combo2.gif", "Combo attack: the enemy tank is engulfed."},
    {"enemy2.gif", "Enemy attack: the enemy tank fires from cover."},
    {"enemyc2.gif", "Enemy special: the enemy tank's heavy shot."},
    {"map3.gif", "Map. Stage 3: the snow pass."},
    {"battle3.gif", "Battle, stage 3: the snow pass. Enemy artillery holds the pass.", true,
     "the artillery"},
    {"tanka3.gif", "Tank attack: the tank fires across the snow."},
    {"cannona3.gif", "Cannon attack: the cannon fires across the pass."},
    {"tanks3.gif", "Tank special: an avalanche of sparks."},
    {"cannons3.gif", "Cannon special: a barrage on the emplacement."},
    {"combo3.gif", "Combo attack: the emplacement erupts."},
    {"enemy3.gif", "Enemy attack: the artillery fires down the pass."},
    {"enemys3.gif", "Enemy special: the artillery's heavy salvo."},
    {"win3.gif", "Victory: the snow pass is taken."},
    {"map4.gif", "Map. Final stage: the fortress."},
    {"endbatt.gif", "Battle, final stage: the fortress at night.", true, "the fortress"},
    {"ending.gif", "The end: the fortress has fallen at dawn.", false},
    {"lose1.gif", "Defeat.", false},
}};

struct SceneLine {
  std::string_view name;
  std::string_view line;
};

// The final stage's drawn scenes, by the names the stage table gives them.
constexpr std::array<SceneLine, 7> scene_lines{{
    {"tank attack", "Tank attack: rings of colour spread from your tank."},
    {"cannon attack", "Cannon attack: rings sweep out from your cannon."},
    {"tank special", "Tank special: rings, then a fan of beams across the sky."},
    {"cannon special", "Cannon special: a storm of beams, then the screen floods with colour."},
    {"combo", "Combo attack: a trail of fire, a white flash, rings spreading over the fortress."},
    {"enemy attack", "Enemy attack: rings of fire spread from the fortress."},
    {"enemy special", "Enemy special: the fortress fires from four guns at once."},
}};

constexpr std::string_view any_key_line = "Press any key.";
constexpr int menu_first_row = 4;  // the battle screen's menu, rows 4 to 10
constexpr int menu_last_row = 10;

const PictureLine* line_of(std::string_view file_name) {
  for (const PictureLine& p : picture_lines) {
    if (p.file_name == file_name) return &p;
  }
  return nullptr;
}

// The line for the picture under the text, or for the one that was not found.
std::string picture_line(const platform::TextConsole& c) {
  if (!c.missing_picture.empty()) return "Picture " + c.missing_picture + " not found.";
  if (c.picture_from_pack) return "A picture of the pack, " + c.picture + ".";
  return std::string(picture_description(c.picture));
}

bool has_picture_line(const platform::TextConsole& c) {
  return !c.picture.empty() || !c.missing_picture.empty();
}

bool has_text(const platform::TextConsole& c) {
  for (int row = 1; row <= platform::text_rows; ++row) {
    if (!platform::cell_row(c, row).empty()) return true;
  }
  return false;
}

bool same_rows(const platform::TextConsole& c,
               const std::array<std::string, platform::text_rows>& rows) {
  for (int row = 1; row <= platform::text_rows; ++row) {
    if (platform::cell_row(c, row) != rows[row - 1]) return false;
  }
  return true;
}

bool any_row(const std::array<std::string, platform::text_rows>& rows) {
  for (const std::string& r : rows) {
    if (!r.empty()) return true;
  }
  return false;
}

bool shows_menu(const platform::TextConsole& c) {
  return platform::cell_row(c, menu_first_row) == "Chose command:";
}

// The command line of a battle screen waits for the player.
bool at_command(const platform::TextConsole& c) { return c.cursor_shown && shows_menu(c); }

// The screen's own text already asks for a key ("Hit any key to return to system").
bool text_asks_for_key(const platform::TextConsole& c) {
  for (int row = 1; row <= platform::text_rows; ++row) {
    if (platform::cell_row(c, row).find("any key") != std::string_view::npos) return true;
  }
  return false;
}

// The hit points of a battle screen's first three rows: tank, cannon, enemy.
std::optional<std::array<int, 3>> hit_points(const platform::TextConsole& c) {
  constexpr std::array<std::string_view, 3> labels{"Tank Hp =", "Cannon Hp =", "Enemy Hp ="};
  std::array<int, 3> points{};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    std::string_view row = platform::cell_row(c, static_cast<int>(i) + 1);
    if (!row.starts_with(labels[i])) return std::nullopt;
    row.remove_prefix(labels[i].size());
    while (row.starts_with(' ')) row.remove_prefix(1);
    const auto [end, error] = std::from_chars(row.data(), row.data() + row.size(), points[i]);
    if (error != std::errc{} || end == row.data()) return std::nullopt;
  }
  return points;
}

// "The armoured car loses 200 hit points; your cannon gains 100": the
// enemy first, then the tank and the cannon; empty when nothing changed.
std::string turn_change(std::string_view enemy, const std::array<int, 3>& before,
                        const std::array<int, 3>& after) {
  const std::array<std::pair<std::size_t, std::string_view>, 3> order{
      {{2, enemy}, {0, "your tank"}, {1, "your cannon"}}};
  std::string line;
  for (const auto& [k, who] : order) {
    const int change = after[k] - before[k];
    if (change == 0) continue;
    const bool first = line.empty();
    if (!first) line += "; ";
    std::string subject(who);
    if (first) subject[0] = static_cast<char>(subject[0] - 'a' + 'A');
    line += subject + (change < 0 ? " loses " : " gains ") +
            std::to_string(change < 0 ? -change : change);
    if (first) line += " hit points";
  }
  return line;
}

}  // namespace

std::string_view picture_description(std::string_view file_name) {
  const PictureLine* p = line_of(file_name);
  return p != nullptr ? p->line : file_name;
}

std::string_view scene_description(std::string_view name) {
  for (const SceneLine& s : scene_lines) {
    if (s.name == name) return s.line;
  }
  return name;
}

std::string going_on_line(std::string_view began, int stage) {
  std::string line = began.empty() ? "Going on with the kept game, "
                                   : "Going on with the game of " + std::string(began) + ", ";
  line += stage == 0 ? "before stage 1." : "stage " + std::to_string(stage) + ".";
  return line;
}

std::string held_note_line(std::string_view note) {
  return std::string(note) + " That key only answers this note; the game waits for the next.";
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
  if (has_picture_line(console)) lines.push_back(picture_line(console));
  for (int row = 1; row <= platform::text_rows; ++row) {
    const std::string_view text = platform::cell_row(console, row);
    if (!text.empty()) lines.emplace_back(text);
  }
  if (!console.scene.empty()) lines.emplace_back(scene_description(console.scene));
  if (at_command(console)) lines.emplace_back(command_help);
  if (console.awaiting_key && !text_asks_for_key(console)) lines.emplace_back(any_key_line);
  return lines;
}

std::vector<std::string> narration_news(const platform::TextConsole& console, NarrationLog& log) {
  std::vector<std::string> news;
  if (log.muted) return news;
  if (!log.first.empty()) news.push_back(std::exchange(log.first, {}));
  const bool full = log.repeat;
  log.repeat = false;
  if (console.paintings != log.paintings || full) {
    log.paintings = console.paintings;
    const std::string line = has_picture_line(console) ? picture_line(console) : std::string();
    // The same picture again over a screen with text (Enter on a waiting
    // screen draws the battle screen twice): the screen before is kept to
    // compare with, and the picture said only if its screen differs.
    log.held = !full && console.missing_picture.empty() && !line.empty() &&
               line == log.picture_line && any_row(log.rows);
    if (!log.held) {
      log.rows = {};
      log.prompt_said = false;
      if (!line.empty()) news.push_back(line);
    }
    log.picture_line = line;
    log.missing_picture = console.missing_picture;
  } else if (console.missing_picture != log.missing_picture) {
    log.missing_picture = console.missing_picture;
    log.held = false;
    if (!console.missing_picture.empty()) news.push_back(picture_line(console));
  }
  // A scene draws over the text before it, and writes none of its own.
  const auto say_scene = [&] {
    if (console.scenes == log.scenes && !full) return;
    log.scenes = console.scenes;
    if (!console.scene.empty()) news.emplace_back(scene_description(console.scene));
  };
  if (log.held) {
    // A picture without its text yet, or with none at all: the final
    // stage's battle picture before the enemy's scene is not said.
    if (!has_text(console) && !console.awaiting_key) {
      say_scene();
      return news;
    }
    log.held = false;
    if (!same_rows(console, log.rows)) {
      log.rows = {};
      log.prompt_said = false;
      news.push_back(log.picture_line);
    }
  }
  // What the turn changed, as the battle screen's hit points come.
  if (const auto points = hit_points(console)) {
    bool changed_rows = false;
    for (int row = 1; row <= 3; ++row)
      changed_rows |= platform::cell_row(console, row) != log.rows[row - 1];
    const PictureLine* battle = line_of(console.picture);
    if (changed_rows && battle != nullptr && !battle->enemy.empty()) {
      if (log.battle_picture == console.picture && !full) {
        const std::string change = turn_change(battle->enemy, log.hit_points, *points);
        if (!change.empty()) news.push_back(change);
      }
      log.battle_picture = console.picture;
      log.hit_points = *points;
    }
  }
  const bool short_menu = log.menu_said && !full && shows_menu(console);
  for (int row = 1; row <= platform::text_rows; ++row) {
    const std::string_view text = platform::cell_row(console, row);
    std::string& said = log.rows[row - 1];
    if (text == said) continue;
    said = text;
    if (text.empty()) continue;
    if (short_menu && row >= menu_first_row && row <= menu_last_row) continue;
    news.emplace_back(text);
  }
  say_scene();
  if (at_command(console) && !log.prompt_said) {
    news.emplace_back(short_menu ? command_prompt : command_help);
    log.prompt_said = true;
    log.menu_said = true;
  }
  if (console.awaiting_key && (console.key_waits != log.key_waits || full) &&
      !text_asks_for_key(console)) {
    news.emplace_back(any_key_line);
  }
  log.key_waits = console.key_waits;
  // A note takes the key the screen waits for: said last, as the game waits.
  if (!log.notes.empty() && (console.awaiting_key || at_command(console))) {
    for (std::string& note : log.notes) news.push_back(std::move(note));
    log.notes.clear();
  }
  return news;
}

void repeat_screen(NarrationLog& log) { log.repeat = true; }

void mute_narration(NarrationLog& log, bool muted) {
  if (muted) {
    log.muted = true;
    return;
  }
  // A new game from its start, as at the program's start.
  std::vector<std::string> notes = std::move(log.notes);
  log = NarrationLog{};
  log.notes = std::move(notes);
}

void narrate_going_on(NarrationLog& log, std::string_view began, int stage) {
  log.muted = false;
  log.first = going_on_line(began, stage);
  log.repeat = true;
}

void narrate_note(NarrationLog& log, std::string line) { log.notes.push_back(std::move(line)); }

}  // namespace game
