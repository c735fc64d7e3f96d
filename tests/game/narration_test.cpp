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

// Every picture the game can show, and every scene it draws, has its own
// line; none says only its name.
TEST(Narration, EveryPictureAndDrawnSceneOfTheGameHasItsOwnLine) {
  std::set<std::string_view> names{"intro1.gif", "map1.gif", "lose1.gif"};
  std::set<std::string_view> drawn;
  const auto add = [&](const Scene& scene) {
    if (scene.effect) {
      drawn.insert(scene.drawn_name);
    } else {
      names.insert(scene.picture);
    }
  };
  for (const StageSpec& s : stage_table) {
    names.insert(s.battle_picture);
    for (const CommandSpec& c : s.commands) add(c.scene);
    add(s.enemy_normal.scene);
    add(s.enemy_special.scene);
    for (const ScreenStep& step : s.victory_screens) names.insert(step.picture);
  }
  EXPECT_EQ(drawn.size(), 7U);
  std::set<std::string_view> lines;
  const auto check = [&](std::string_view name, std::string_view line) {
    EXPECT_NE(line, name);
    EXPECT_TRUE(lines.insert(line).second) << name << " shares its line";
    // A wait for a key is said where the game waits: win1.gif waits only once.
    EXPECT_EQ(line.find("any key"), std::string_view::npos) << name;
  };
  for (const std::string_view name : names) check(name, picture_description(name));
  for (const std::string_view name : drawn) check(name, scene_description(name));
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

// The player's command at the battle's command line, and Enter.
void type_command(TestMachine& t, std::string_view digits) {
  for (const char c : digits) platform::put_char(*t, static_cast<std::uint8_t>(c));
  platform::hide_input_cursor(*t);
  platform::new_line(*t);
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
    const char* typed;
    const char* answer;         // the line the game prints after Enter, if any
    std::array<int, 3> points;  // tank, cannon, enemy
    std::string change;         // empty: no line
  } turns[] = {
      {"1",
       "",
       {1800, 2100, 1500},
       "The armoured car loses 200 hit points; your tank loses 200; your "
       "cannon gains 100"},
      // A refused command: the same hit points, the screen said again.
      {"3", "You have no uses left for this attack.", {1800, 2100, 1500}, ""},
      {"6",
       "Tank and Cannon got 700hp each.",
       {2500, 2800, 1500},
       "Your tank gains 700 hit points; your cannon gains 700"},
      {"5", "", {2500, 2800, -50}, "The armoured car loses 1550 hit points"},
  };
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.change);
    std::vector<std::string> typed{"?" + std::string(turn.typed)};
    type_command(t, turn.typed);
    if (*turn.answer != '\0') {
      platform::print_line(*t, turn.answer);
      typed.emplace_back(turn.answer);
    }
    EXPECT_EQ(narration_news(t->console, log), typed);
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
  // The digit lands right after "? 1", and the news is the whole grown row, not the added
  // character.
  platform::put_char(*t, '2');
  EXPECT_EQ(narration_news(t->console, log), std::vector<std::string>{"? 12"});
  // The same picture again is said again, with its text.
  platform::picture_painted(*t, "battle1.gif");
  platform::locate(*t, 1, 1);
  platform::print_line(*t, "Tank Hp = ");
  // The last entry of all is left off, because the "?" row was not printed again after the
  // repaint.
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
    // With the flag set, endbatt.gif expects false; ending.gif and lose1.gif expect false with it
    // clear, so there the picture alone decides.
    t->ending = c.ending;
    EXPECT_EQ(game_in_progress(*t), c.in_progress) << c.picture;
  }
}

namespace {

const std::string final_line = "Battle, final stage: the fortress at night.";

// Everything said from here to the end of the turn, reading at the moments
// a host does: before a picture paints over the text and as a scene begins.
struct Listener {
  TestMachine& t;
  NarrationLog& log;
  std::vector<std::string> said;
  void read() {
    for (std::string& line : narration_news(t->console, log)) said.push_back(std::move(line));
  }
};

}  // namespace

// A final-stage turn names the player's attack and the enemy's answer, each
// drawn over the battle picture, and the battle picture once: not the bare
// one the enemy's scene is drawn on.
TEST(Narration, AFinalStageTurnNamesTheAttackAndTheAnswerOnce) {
  const struct {
    const char* command;
    const char* attack;
    const char* answer;
    std::array<int, 3> points;
    std::string change;
  } cases[] = {
      {"1",
       "tank attack",
       "enemy attack",
       {3700, 3900, 6600},
       "The fortress loses 400 hit points; your tank loses 300; your cannon loses 100"},
      {"5",
       "combo",
       "enemy special",
       {3500, 3500, 6000},
       "The fortress loses 1000 hit points; your tank loses 500; your cannon loses 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attack);
    TestMachine t;
    platform::set_graphics_mode(*t);
    NarrationLog log;
    Listener ear{t, log, {}};
    battle_screen(t, "endbatt.gif", 4000, 4000, 7000);
    ear.read();
    ear.said.clear();

    type_command(t, c.command);
    platform::scene_drawn(*t, c.attack);
    ear.read();  // at the scene's first pause
    ear.read();  // the second's wait after it
    platform::picture_painted(*t, "endbatt.gif");
    ear.read();  // the prelude's second
    platform::scene_drawn(*t, c.answer);
    ear.read();
    const auto [tank, cannon, enemy] = c.points;
    battle_screen(t, "endbatt.gif", tank, cannon, enemy);
    ear.read();
    EXPECT_EQ(ear.said,
              joined({{"?" + std::string(c.command), std::string(scene_description(c.attack)),
                       std::string(scene_description(c.answer)), final_line, c.change},
                      hit_point_rows(tank, cannon, enemy),
                      {"?", std::string(command_prompt)}}));
    // The screen as it stands names the scene over it, after its text, as
    // the whole screen again does.
    type_command(t, c.command);
    platform::scene_drawn(*t, c.attack);
    const auto lines = narration_lines(t->console);
    EXPECT_EQ(lines.at(lines.size() - 1), scene_description(c.attack));
    EXPECT_EQ(lines.at(lines.size() - 2), "?" + std::string(c.command));
    repeat_screen(log);
    EXPECT_EQ(narration_news(t->console, log), lines);
  }
}

// Enter on a waiting screen reaches the battle's command line, which draws
// the battle screen again just as it was: it is said once. Any other screen
// after it, of the same picture, is said whole.
TEST(Narration, TheSameScreenDrawnTwiceInARowIsSaidOnce) {
  TestMachine t;
  platform::set_graphics_mode(*t);
  NarrationLog log;
  Listener ear{t, log, {}};
  platform::picture_painted(*t, "map1.gif");
  t->console.awaiting_key = true;
  ++t->console.key_waits;
  ear.read();
  t->console.awaiting_key = false;
  EXPECT_EQ(ear.said,
            (std::vector<std::string>{"Map. Stage 1: the desert outpost.", "Press any key."}));
  ear.said.clear();
  battle_screen(t, "battle1.gif", 2000, 2000, 1700);
  ear.read();
  const auto whole = ear.said;
  ear.said.clear();
  type_command(t, "");
  battle_screen(t, "battle1.gif", 2000, 2000, 1700);
  ear.read();
  ear.read();
  EXPECT_TRUE(ear.said.empty()) << ear.said.front();
  // F2 still says it whole.
  repeat_screen(log);
  EXPECT_EQ(narration_news(t->console, log), whole);
  // Drawn again with something typed on the one before: another screen.
  type_command(t, "9");
  ear.read();
  battle_screen(t, "battle1.gif", 2000, 2000, 1700);
  ear.read();
  EXPECT_EQ(ear.said, joined({{"?9", battle1_line},
                              hit_point_rows(2000, 2000, 1700),
                              {"?", std::string(command_prompt)}}));
  // A picture drawn again with no text on either is a wait of its own.
  platform::picture_painted(*t, "win1.gif");
  ear.read();
  platform::picture_painted(*t, "win1.gif");
  t->console.awaiting_key = true;
  ++t->console.key_waits;
  ear.said.clear();
  ear.read();
  EXPECT_EQ(ear.said, (std::vector<std::string>{"Victory.", "Press any key."}));
}

// A kept game played again says nothing until it reaches where it stopped;
// there the line that says so, then the screen as it stands, whole.
TEST(Narration, AGameGoneOnWithSaysWhereItGoesOnNotTheGameBefore) {
  TestMachine t;
  platform::set_graphics_mode(*t);
  NarrationLog log;
  mute_narration(log, true);
  platform::picture_painted(*t, "intro1.gif");
  EXPECT_TRUE(narration_news(t->console, log).empty());
  battle_screen(t, "battle1.gif", 2000, 2000, 1700);
  EXPECT_TRUE(narration_news(t->console, log).empty());
  type_command(t, "1");
  battle_screen(t, "battle2.gif", 2400, 2400, 2000);
  EXPECT_TRUE(narration_news(t->console, log).empty());
  narrate_going_on(log, "13:17", 2);
  const std::string battle2_line =
      "Battle, stage 2: the forest at dusk. An enemy tank waits in the trees.";
  EXPECT_EQ(narration_news(t->console, log),
            joined({{"Going on with the game of 13:17, stage 2.", battle2_line},
                    hit_point_rows(2400, 2400, 2000),
                    menu,
                    {"?", std::string(command_help)}}));
  // The next turn says what it changed, and the short prompt.
  type_command(t, "1");
  narration_news(t->console, log);
  battle_screen(t, "battle2.gif", 2200, 2300, 1800);
  const auto turn = narration_news(t->console, log);
  ASSERT_GE(turn.size(), 2U);
  EXPECT_EQ(turn[1],
            "The enemy tank loses 200 hit points; your tank loses 200; your cannon loses 100");
  EXPECT_EQ(turn.back(), command_prompt);

  EXPECT_EQ(going_on_line("", 0), "Going on with the kept game, before stage 1.");
  // A kept game that goes astray: a new game, narrated from its start.
  mute_narration(log, true);
  mute_narration(log, false);
  platform::picture_painted(*t, "intro1.gif");
  EXPECT_EQ(narration_news(t->console, log),
            std::vector<std::string>{"Voldram. Your tank and cannon at sunset."});
}

// The first start's warning is said after the title, as the game waits for
// the key that answers it, with what that key does.
TEST(Narration, ANoteIsSaidAfterTheScreenAsTheGameFirstWaits) {
  TestMachine t;
  NarrationLog log;
  narrate_note(log, held_note_line("Flashing ahead. Press a key to go on."));
  platform::set_graphics_mode(*t);
  EXPECT_TRUE(narration_news(t->console, log).empty());
  platform::picture_painted(*t, "intro1.gif");
  EXPECT_EQ(narration_news(t->console, log),
            std::vector<std::string>{"Voldram. Your tank and cannon at sunset."});
  t->console.awaiting_key = true;
  ++t->console.key_waits;
  const auto said = narration_news(t->console, log);
  ASSERT_EQ(said.size(), 2U);
  EXPECT_EQ(said[0], "Press any key.");
  EXPECT_TRUE(said[1].starts_with("Flashing ahead. Press a key to go on. That key only"));
  ++t->console.key_waits;
  EXPECT_EQ(narration_news(t->console, log), std::vector<std::string>{"Press any key."});
}
