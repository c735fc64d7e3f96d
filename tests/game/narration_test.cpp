/*
 * Checks the spoken text for pictures and the console. The first test gathers picture names from
 * the stage table and compares their descriptions; the others drive a TestMachine through the
 * platform calls and read back the narration or the progress state. Order matters there, since a
 * NarrationLog carries what was already said from one call to the next.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/narration.h"
#include "game/stage_table.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "test_machine.h"

using namespace game;
using testing_support::TestMachine;

// Every picture the game can show has its own line; none says only its name.
TEST(Narration, EveryPictureOfTheGameHasItsOwnLine) {
  // These three are added by hand to the names from the table. The set folds repeats, so a picture
  // used by several stages is not reported as sharing its line with itself.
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
    // insert gives false in second when an earlier picture already had this line.
    EXPECT_TRUE(lines.insert(line).second) << name << " shares its line";
  }
  EXPECT_EQ(picture_description("map1.gif"), "Map. Stage 1: the desert outpost. Press any key.");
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
