#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/narration.h"
#include "game/stage_table.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "test_machine.h"

using namespace game;
using testing_support::TestMachine;

// Every picture the game can show has its own line; none says only its name.
TEST(Narration, EveryPictureOfTheGameHasItsOwnLine) {
  std::set<std::string_view> names{"intro1.gif", "map1.gif", "lose1.gif"};
  for (const StageSpec& s : stage_table) {
    names.insert(s.battle_picture);
    for (const CommandSpec& c : s.commands) names.insert(c.scene.picture);
    names.insert(s.enemy_normal.scene.picture);
    names.insert(s.enemy_special.scene.picture);
    for (const ScreenStep& step : s.victory_screens) names.insert(step.picture);
  }
  names.erase("");  // the final stage's drawn scenes
  std::set<std::string_view> lines;
  for (const std::string_view name : names) {
    const std::string_view line = picture_description(name);
    EXPECT_NE(line, name);
    EXPECT_TRUE(lines.insert(line).second) << name << " shares its line";
    // A wait for a key is said where the game waits: win1.gif waits only once.
    EXPECT_EQ(line.find("any key"), std::string_view::npos) << name;
  }
  EXPECT_EQ(picture_description("map1.gif"), "Map. Stage 1: the desert outpost.");
}

namespace {

const std::string battle1_line =
    "Battle, stage 1: the desert outpost. An armoured car faces your tank and cannon.";
const std::vector<std::string> menu{
    "Chose command:",    "Tank attack,Cannon Heal = 1", "Cannon attack,Tank Heal = 2",
    "Tank special = 3",  "Cannon special = 4",          "Tank and Cannon Combo-atack = 5",
    "Use repair kit = 6"};

// A battle screen as the game prints it, waiting at its command line.
void battle_screen(TestMachine& t, const char* picture, int tank, int cannon, int enemy) {
  platform::picture_painted(*t, picture);
  const std::array<std::pair<const char*, int>, 3> rows{
      {{"Tank Hp = ", tank}, {"Cannon Hp = ", cannon}, {"Enemy Hp =", enemy}}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    platform::locate(*t, static_cast<int>(i) + 1, 1);
    platform::print_string(*t, rows[i].first);
    platform::print_integer(*t, static_cast<std::int16_t>(rows[i].second));
    platform::print_line(*t, "");
  }
  for (std::size_t i = 0; i < menu.size(); ++i) {
    platform::locate(*t, 4 + static_cast<int>(i), 1);
    platform::print_line(*t, menu[i]);
  }
  platform::locate(*t, 12, 1);
  platform::print_string(*t, "?");
  platform::show_input_cursor(*t, platform::CursorShape::normal);
}

std::vector<std::string> hit_point_rows(int tank, int cannon, int enemy) {
  // A number printed with its sign place: a blank or a minus.
  const auto n = [](int v) { return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v); };
  return {"Tank Hp = " + n(tank), "Cannon Hp = " + n(cannon), "Enemy Hp =" + n(enemy)};
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

// Each turn says what changed in one line and a short prompt; the menu comes
// in full the first time and on request.
TEST(Narration, ABattleSaysWhatTheTurnChangedAndTheMenuOnce) {
  TestMachine t;
  platform::set_graphics_mode(*t);
  NarrationLog log;
  const std::string help(command_help);
  const std::string prompt(command_prompt);

  battle_screen(t, "battle1.gif", 2000, 2000, 1700);
  const auto first = joined({{battle1_line}, hit_point_rows(2000, 2000, 1700), menu, {"?", help}});
  EXPECT_EQ(narration_news(t->console, log), first);
  EXPECT_EQ(narration_lines(t->console), first);
  EXPECT_TRUE(narration_news(t->console, log).empty());

  const struct {
    std::array<int, 3> points;  // tank, cannon, enemy
    std::string change;         // empty: no line
  } turns[] = {
      {{1800, 2100, 1500},
       "The armoured car loses 200 hit points; your tank loses 200; your "
       "cannon gains 100"},
      {{1800, 2100, 1500}, ""},  // a refused command: the same screen again
      {{2500, 2800, 1500}, "Your tank gains 700 hit points; your cannon gains 700"},
      {{2500, 2800, -50}, "The armoured car loses 1550 hit points"},
  };
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.change);
    const auto [tank, cannon, enemy] = turn.points;
    battle_screen(t, "battle1.gif", tank, cannon, enemy);
    std::vector<std::string> said{battle1_line};
    if (!turn.change.empty()) said.push_back(turn.change);
    EXPECT_EQ(narration_news(t->console, log),
              joined({said, hit_point_rows(tank, cannon, enemy), {"?", prompt}}));
  }

  // On request the whole screen again, with no change to say.
  repeat_screen(log);
  EXPECT_EQ(narration_news(t->console, log),
            joined({{battle1_line}, hit_point_rows(2500, 2800, -50), menu, {"?", help}}));
  // Another stage's battle starts afresh: nothing to compare with.
  battle_screen(t, "battle2.gif", 2500, 2500, 2500);
  const auto news = narration_news(t->console, log);
  EXPECT_EQ(news.size(), 6U);
  EXPECT_EQ(news.at(1), "Tank Hp =  2500");
  EXPECT_EQ(news.back(), prompt);
}

// Every wait for any key is said, once each, unless the screen's text says
// so already; a picture of the pack and a picture not found are told apart.
TEST(Narration, SaysEachWaitForAKeyAndWhereThePictureCameFrom) {
  TestMachine t;
  platform::set_graphics_mode(*t);
  NarrationLog log;
  platform::picture_painted(*t, "win1.gif");
  EXPECT_EQ(narration_news(t->console, log), std::vector<std::string>{"Victory."});
  t->console.awaiting_key = true;
  ++t->console.key_waits;
  const std::vector<std::string> waiting{"Victory.", "Press any key."};
  EXPECT_EQ(narration_lines(t->console), waiting);
  EXPECT_EQ(narration_news(t->console, log), std::vector<std::string>{"Press any key."});
  EXPECT_TRUE(narration_news(t->console, log).empty());
  ++t->console.key_waits;  // a second wait on the same screen
  EXPECT_EQ(narration_news(t->console, log), std::vector<std::string>{"Press any key."});
  platform::print_string(*t, "Hit any key to return to system");
  ++t->console.key_waits;
  EXPECT_EQ(narration_news(t->console, log),
            std::vector<std::string>{"Hit any key to return to system"});
  t->console.awaiting_key = false;

  platform::picture_painted(*t, "map1.gif", true);
  EXPECT_EQ(narration_news(t->console, log),
            std::vector<std::string>{"A picture of the pack, map1.gif."});
  platform::picture_painted(*t, "map1.gif");
  EXPECT_EQ(narration_news(t->console, log),
            std::vector<std::string>{"Map. Stage 1: the desert outpost."});

  // Two pictures not found in a row, over the screen before: each is named.
  for (const char* name : {"battle1.gif", "tankatk1.gif"}) {
    platform::picture_missing(*t, name);
    platform::print_line(*t, "File Not Found");
    EXPECT_EQ(narration_news(t->console, log),
              (std::vector<std::string>{"Picture " + std::string(name) + " not found.",
                                        "File Not Found"}));
  }
  EXPECT_EQ(narration_lines(t->console),
            (std::vector<std::string>{"Picture tankatk1.gif not found.", "File Not Found",
                                      "File Not Found"}));
}

TEST(Narration, SaysThePictureThenTheTextAndOnlyWhatIsNewAfterwards) {
  TestMachine t;
  platform::set_graphics_mode(*t);
  platform::picture_painted(*t, "battle1.gif");
  platform::print_line(*t, "Tank Hp = ");
  platform::locate(*t, 12, 1);
  platform::print_string(*t, "? 1");
  const std::vector<std::string> all{
      "Battle, stage 1: the desert outpost. An armoured car faces your tank and cannon.",
      "Tank Hp =", "? 1"};
  EXPECT_EQ(narration_lines(t->console), all);
  NarrationLog log;
  EXPECT_EQ(narration_news(t->console, log), all);
  EXPECT_TRUE(narration_news(t->console, log).empty());
  platform::put_char(*t, '2');
  EXPECT_EQ(narration_news(t->console, log), std::vector<std::string>{"? 12"});
  // The same picture again is said again, with its text.
  platform::picture_painted(*t, "battle1.gif");
  platform::locate(*t, 1, 1);
  platform::print_line(*t, "Tank Hp = ");
  EXPECT_EQ(narration_news(t->console, log), std::vector<std::string>(all.begin(), all.end() - 1));
}

TEST(Narration, AGameIsInProgressFromTheFirstMapUntilTheEnd) {
  const struct {
    const char* picture;
    bool ending;
    bool in_progress;
  } cases[] = {
      {"intro1.gif", false, false}, {"map1.gif", false, true},    {"battle4.gif", false, true},
      {"endbatt.gif", true, false}, {"ending.gif", false, false}, {"lose1.gif", false, false},
  };
  for (const auto& c : cases) {
    TestMachine t;
    platform::set_graphics_mode(*t);
    EXPECT_FALSE(game_in_progress(*t)) << "before any picture";
    platform::picture_painted(*t, c.picture);
    t->ending = c.ending;
    EXPECT_EQ(game_in_progress(*t), c.in_progress) << c.picture;
  }
}
