#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/battle.h"
#include "game/stage_table.h"
#include "main.h"
#include "test_machine.h"

using namespace game;
using testing_support::TestMachine;

namespace {

// Script lines that type each command and Enter; `before` goes ahead of each.
std::string commands(const std::vector<int>& list, const std::string& before = "") {
  std::string s;
  for (const int c : list) s += before + "type " + std::to_string(c) + "\nkey Enter\n";
  return s;
}

std::string presses(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "key Shift\n";
  return s;
}

long count(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

long count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.starts_with(prefix); });
}

struct BattleRun {
  int status = 0;
  std::optional<BattleOutcome> result;
  PartyState state;
  EffectCounters effects;
  std::vector<std::string> trace;
  std::vector<std::string> rows;  // rows 1 to 25 at the end, read back through the font
};

// Plays one stage from its start values until it ends or the script runs out.
BattleRun play_stage(int stage, const std::string& script, const StageSpec* override_row = nullptr,
                     const char* start_time = "12:00:00.00") {
  TestMachine t(script, start_time);
  BattleRun run;
  const StageSpec& row = override_row ? *override_row : stage_table[stage - 1];
  run.state = row.start;
  run.status = t.run([&](platform::Machine& m) {
    platform::set_graphics_mode(m);
    run.result = run_battle(m, row, run.state, run.effects);
  });
  run.trace = t.trace_lines();
  for (int row = 1; row <= 25; ++row) run.rows.push_back(t.row_text(row));
  return run;
}

// Wins stages 1 to n with a sequence known to win each, leaving the waits of
// the screens between them.
std::string win_through(int n) {
  std::string s = presses(2);
  const std::vector<std::vector<int>> wins{{5, 3, 3}, {5, 3, 3}, {5, 3, 3, 4, 4}};
  const int screens[] = {3, 2, 3};
  for (int i = 0; i < n; ++i) s += commands(wins[i]) + presses(screens[i]);
  return s;
}

}  // namespace

TEST(Battle, CountersAllowOneUseFewerThanTheyStartAt) {
  // Each case chooses the command once more than it may be used; refusals in
  // stages 1 to 3 wait for a key.
  const struct {
    int stage;
    int command;
    int uses;
  } cases[] = {{1, 3, 2}, {1, 4, 2}, {2, 5, 1}, {3, 6, 2}, {4, 6, 3}, {4, 3, 2}};
  for (const auto& c : cases) {
    std::vector<int> list(c.uses + 2, c.command);
    const std::string before = c.stage == 4 ? "ticks 1\n" : "";
    const BattleRun run =
        play_stage(c.stage, commands(list, before) + (c.stage == 4 ? "" : presses(2)));
    const StageSpec& row = stage_table[c.stage - 1];
    EXPECT_EQ(run.status, 3);
    // Two refused choices lower the counter past 0 and give no enemy move.
    EXPECT_EQ(count_prefix(run.trace, "# enemy choice"), c.uses) << c.stage << "/" << c.command;
    auto counter = [&](const PartyState& p) {
      return c.command == 3   ? p.tank_special_left
             : c.command == 4 ? p.cannon_special_left
             : c.command == 5 ? p.combo_left
                              : p.repair_kits;
    };
    EXPECT_EQ(counter(run.state), counter(row.start) - (c.uses + 2)) << c.stage << "/" << c.command;
  }
}

TEST(Battle, SpentCounterAtItsLowestStaysRefused) {
  StageSpec worn = stage_table[0];
  worn.start.tank_special_left = -32767;
  const BattleRun run =
      play_stage(1, commands({3}) + presses(1) + commands({3}) + presses(1), &worn);
  EXPECT_EQ(run.state.tank_special_left, INT16_MIN);
  EXPECT_EQ(count_prefix(run.trace, "# enemy choice"), 0);
  EXPECT_EQ(run.state.enemy_hp, 1700);
}

TEST(Battle, ScreenRowsAndMessages) {
  // Each script stops at the message's pause. Without pictures in the
  // folder only the characters printed are checked, from column 1 on; the
  // read-back drops trailing blanks.
  const struct {
    std::string script;
    std::string status[3];
    std::string typed;
    std::string message;
  } cases[] = {
      {commands({6}),
       {"Tank Hp =  2000", "Cannon Hp =  2000", "Enemy Hp = 1700"},
       "6",
       "Tank and Cannon got 700hp each."},
      {commands({5, 5}),
       {"Tank Hp =  1700", "Cannon Hp =  1700", "Enemy Hp = 700"},
       "5",
       "You have no uses left for this attack."},
      {commands({6}) + presses(1) + commands({6}) + presses(1) + commands({6}),
       {"Tank Hp =  2800", "Cannon Hp =  2800", "Enemy Hp = 1700"},
       "6",
       "You have no more repair kits."},
  };
  const std::string menu[] = {
      "Chose command:",     "Tank attack,Cannon Heal = 1", "Cannon attack,Tank Heal = 2",
      "Tank special = 3",   "Cannon special = 4",          "Tank and Cannon Combo-atack = 5",
      "Use repair kit = 6",
  };
  for (const auto& c : cases) {
    const BattleRun run = play_stage(1, c.script);
    ASSERT_EQ(run.status, 3) << c.message;
    auto starts = [&](int row, const std::string& text) {
      EXPECT_EQ(run.rows[row - 1].substr(0, text.size()), text)
          << "row " << row << ": " << c.message;
    };
    for (int i = 0; i < 3; ++i) starts(1 + i, c.status[i]);
    for (int i = 0; i < 7; ++i) starts(4 + i, menu[i]);
    starts(12, c.typed);
    starts(13, c.message);
  }
}

TEST(Battle, NumbersThatAreNoCommandRedrawAtOnce) {
  const BattleRun run = play_stage(1, commands({0, 7, -5}));
  EXPECT_EQ(count(run.trace, "picture battle1.gif"), 4);
  EXPECT_EQ(count_prefix(run.trace, "# enemy choice"), 0);
  EXPECT_EQ(count_prefix(run.trace, "wait_for_key"), 0);
  EXPECT_EQ(run.state.enemy_hp, 1700);
}

TEST(Battle, EnemyBroughtToExactlyZeroLosesBeforeItMoves) {
  const BattleRun run = play_stage(2, commands({5, 3, 3}));
  ASSERT_EQ(run.result, BattleOutcome::Victory);
  EXPECT_EQ(run.state.enemy_hp, 0);
  EXPECT_EQ(count_prefix(run.trace, "# enemy choice"), 2);
  EXPECT_EQ(run.trace.back(), "picture tanks2.gif");
}

TEST(Battle, HealsAndKitsLiftUnitsAboveTheirStart) {
  // Stage 1's enemy takes 300 from each unit whatever it draws.
  const BattleRun run = play_stage(1, commands({6}) + presses(1) + commands({1, 2}));
  EXPECT_EQ(run.state.tank_hp, 2000 + 700 - 300 + 100 - 300 - 300);
  EXPECT_EQ(run.state.cannon_hp, 2000 + 700 - 300 + 100 - 300 - 300);
  EXPECT_EQ(run.state.enemy_hp, 1700 - 400);
  EXPECT_EQ(run.state.repair_kits, 2);
}

TEST(Battle, AnEnemyMoveThatDownsEitherUnitIsDefeat) {
  StageSpec weak = stage_table[0];
  weak.start.cannon_hp = 300;
  const BattleRun run = play_stage(1, commands({2}), &weak);
  EXPECT_EQ(run.result, BattleOutcome::Defeat);
  EXPECT_EQ(run.state.cannon_hp, 0);
  EXPECT_GT(run.state.tank_hp, 0);
  EXPECT_EQ(run.trace.back(), "picture enemy1.gif");
}

TEST(Battle, FinalStagePacing) {
  // Each one-second wait runs out by itself before the next command.
  const BattleRun run = play_stage(4, commands({1, 3, 3, 3}, "ticks 1\n"));
  const std::vector<std::string> turn{
      "picture endbatt.gif",
      "# hit points tank 4000, cannon 4000, enemy 7000",
      "ticks 1",
      "key 1",
      "key Enter",
      "# command 1",
      "wait_for_key 1",  // after the command
      "picture endbatt.gif",
      "wait_for_key 1",  // the enemy's prelude
  };
  ASSERT_GE(run.trace.size(), turn.size());
  EXPECT_TRUE(std::equal(turn.begin(), turn.end(), run.trace.begin()));
  // After the enemy's scene, a second's pause; the third choice of command 3
  // is refused with a one-second pause too.
  EXPECT_EQ(count(run.trace, "wait_for_key 1"), 3 * 3 + 1);
  EXPECT_EQ(run.state.tank_special_left, 0);
}

TEST(Battle, KeysLeftByWaitingScreensReachTheFirstCommandLine) {
  {
    TestMachine t("key Enter\nkey Enter\n");
    t.run(run_program);
    const auto lines = t.trace_lines();
    EXPECT_EQ(count(lines, "# command 0"), 2);
  }
  {
    TestMachine t("key 3\nkey 3\nkey Enter\n");
    t.run(run_program);
    EXPECT_EQ(count(t.trace_lines(), "# command 33"), 1);
  }
}

TEST(Campaign, VictoryScreensOfEachStage) {
  TestMachine t(
      win_through(3) +
      commands({5, 3, 3, 4, 4, 6, 6, 6, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, "ticks 1\n") +
      presses(1));
  ASSERT_EQ(t.run(run_program), 0);
  std::vector<std::string> screens;
  for (const auto& line : t.trace_lines()) {
    for (const char* name : {"win1", "win3", "upgrade", "map", "ending", "lose1"}) {
      if (line.starts_with(std::string("picture ") + name)) screens.push_back(line.substr(8));
    }
  }
  const std::vector<std::string> expected{"map1.gif",    "win1.gif",    "upgrade.gif", "map2.gif",
                                          "win1.gif",    "upgrade.gif", "map3.gif",    "win3.gif",
                                          "upgrade.gif", "map4.gif",    "ending.gif"};
  EXPECT_EQ(screens, expected);
  const auto lines = t.trace_lines();
  const std::vector<std::string> opening{"picture intro1.gif", "wait_for_key 0",
                                         "key Shift",          "clear_screen",
                                         "picture map1.gif",   "wait_for_key 0"};
  EXPECT_TRUE(std::equal(opening.begin(), opening.end(), lines.begin()));
  EXPECT_EQ(count(lines, "clear_screen"), 1);
  // Stage 2's win1.gif is followed by upgrade.gif with no wait between.
  const auto second_win = std::find(std::find(lines.begin(), lines.end(), "picture win1.gif") + 1,
                                    lines.end(), "picture win1.gif");
  ASSERT_NE(second_win, lines.end());
  EXPECT_EQ(*(second_win + 1), "picture upgrade.gif");
  EXPECT_EQ(lines.back(), "exit 0");
}

TEST(Campaign, DefeatInAnyStageShowsLose1) {
  // Attacking with command 1 alone loses each stage at this start time.
  for (int stage = 1; stage <= 4; ++stage) {
    const std::string before = stage == 4 ? "ticks 1\n" : "";
    TestMachine t(win_through(stage - 1) + commands(std::vector<int>(20, 1), before) + presses(1),
                  "10:00:00.00");
    ASSERT_EQ(t.run(run_program), 0) << stage;
    const auto lines = t.trace_lines();
    EXPECT_EQ(count(lines, "picture lose1.gif"), 1) << stage;
    EXPECT_EQ(count(lines, "picture ending.gif"), 0) << stage;
    EXPECT_EQ(lines.back(), "exit 0") << stage;
    const auto lose = std::find(lines.begin(), lines.end(), "picture lose1.gif");
    ASSERT_NE(lose, lines.end()) << stage;
    EXPECT_EQ(*(lose + 1), "wait_for_key 0") << stage;
    EXPECT_EQ(std::count_if(lose + 1, lines.end(),
                            [](const std::string& l) { return l.starts_with("picture"); }),
              0)
        << stage;
  }
}

TEST(Campaign, SameScriptAndStartTimeGiveTheSameGame) {
  const std::string script = win_through(2) + commands(std::vector<int>(12, 1)) + presses(1);
  TestMachine a(script, "07:45:12.34");
  TestMachine b(script, "07:45:12.34");
  a.run(run_program);
  b.run(run_program);
  EXPECT_EQ(a.trace_lines(), b.trace_lines());
}
