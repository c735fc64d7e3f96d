/*
 * Plays run_program from a script of thirteen Shift presses and checks the trace, cut down to its
 * screen, wait and exit lines: how it opens, that the screen is cleared once in the whole run, and
 * that it ends with status 0.
 */
#include <gtest/gtest.h>

#include "main.h"
#include "test_machine.h"

using testing_support::TestMachine;

namespace {

// The trace lines that name screens, waits and the end.
std::vector<std::string> screens_and_waits(const TestMachine& t) {
  std::vector<std::string> kept;
  for (const auto& line : t.trace_lines()) {
    if (line.starts_with("picture ") || line.starts_with("wait_for_key") ||
        line == "clear_screen" || line.starts_with("exit")) {
      kept.push_back(line);
    }
  }
  return kept;
}

}  // namespace

TEST(Campaign, TitleMapAndTheScreensBetweenStages) {
  std::string script;
  for (int i = 0; i < 13; ++i) script += "key Shift\n";
  TestMachine t(script);
  EXPECT_EQ(t.run(run_program), 0);
  const auto lines = screens_and_waits(t);
  // Up to the first battle screen.
  const std::vector<std::string> opening{"picture intro1.gif", "wait_for_key 0", "clear_screen",
                                         "picture map1.gif", "wait_for_key 0"};
  // std::equal takes its length from opening alone, so a shorter trace would be read past its end.
  ASSERT_GE(lines.size(), opening.size());
  EXPECT_TRUE(std::equal(opening.begin(), opening.end(), lines.begin()));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "clear_screen"), 1);
  EXPECT_EQ(lines.back(), "exit 0");
}
