#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/timing.h"
#include "test_machine.h"

using namespace platform;
using testing_support::TestMachine;

TEST(WaitTicks, EighteenASecondPlusAFifthRounded) {
  const std::pair<std::int32_t, std::uint32_t> cases[] = {
      {1, 18},  {2, 36},           {3, 55}, {4, 73}, {5, 91},     {7, 127},
      {8, 146}, {131071, 2385492}, {0, 0},  {-1, 0}, {131072, 0},
  };
  for (const auto& [seconds, ticks] : cases) EXPECT_EQ(wait_ticks(seconds), ticks) << seconds;
}

TEST(WaitForKey, OneSecondRunsOutAfter18Ticks) {
  TestMachine t;
  const auto start = t->host.ticks();
  wait_for_key(*t, 1);
  EXPECT_EQ(t->host.ticks() - start, 18u);
}

TEST(WaitForKey, KeyEndsTheWaitAndStaysQueued) {
  TestMachine t("key 3\nkey Shift\n");
  wait_for_key(*t, 1);
  EXPECT_EQ(t->host.ticks(), 0u);
  wait_for_key(*t, 0);  // Shift ends a wait and queues nothing
  const auto key = pop_key(t->keyboard);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->character, '3');
  EXPECT_FALSE(pop_key(t->keyboard));
}

TEST(WaitForKey, KeysQueuedBeforeTheWaitDoNotEndIt) {
  TestMachine t("ticks 5\nkey A\n");
  deliver_press(t->keyboard, KeyPress{true, char_key('x')});
  wait_for_key(*t, 0);
  EXPECT_EQ(t->host.ticks(), 5u);  // went past the ticks event to the key
  EXPECT_EQ(pop_key(t->keyboard)->character, 'x');
  EXPECT_EQ(pop_key(t->keyboard)->character, 'A');
}

TEST(KeyQueue, HoldsFifteenAndLosesTheRest) {
  Keyboard keyboard;
  for (int i = 0; i < 20; ++i)
    deliver_press(keyboard, KeyPress{true, char_key(static_cast<std::uint8_t>('a' + i))});
  EXPECT_EQ(press_count(keyboard), 20u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pop_key(keyboard)->character, 'a' + i);
  EXPECT_FALSE(pop_key(keyboard));
}

TEST(TimeOfDay, SecondsSinceMidnight) {
  TestMachine t("", "12:00:00.50");
  EXPECT_EQ(time_of_day(*t), 43200.5f);
  // The clock moves in ticks: 18 ticks are 0.988 s, 98 hundredths.
  wait_for_key(*t, 1);
  EXPECT_EQ(time_of_day(*t), static_cast<float>(43201.48));

  TestMachine late("", "23:59:59.99");
  wait_for_key(*late, 1);
  EXPECT_LT(time_of_day(*late), 1.0f);
}

TEST(FatalError, ReportLayoutAndEnd) {
  TestMachine t("key Enter\n");
  set_graphics_mode(*t);
  deliver_press(t->keyboard, KeyPress{true, char_key('z')});
  locate(*t, 3, 7);
  const int status =
      t.run([](Machine& m) { fatal_error(m, error_illegal_function_call, FaultSite::locate); });
  EXPECT_EQ(status, 1);
  const std::string line = "Illegal function call in module VOLDRAM  at address 1A7C:0114";
  EXPECT_EQ(t.row_text(4), line.substr(0, 39));  // the 40th is a blank
  EXPECT_EQ(t.row_text(5), line.substr(40));
  EXPECT_EQ(t.row_text(6), "");
  EXPECT_EQ(t.row_text(7), "Hit any key to return to system");
  // Keys typed before the report are gone; only the last key is left.
  EXPECT_EQ(pop_key(t->keyboard)->character, 13);
  EXPECT_FALSE(pop_key(t->keyboard));
  const std::vector<std::string> expected{"fatal_error 5", "wait_for_key 0", "key Enter", "exit 1"};
  EXPECT_EQ(t.trace_lines(), expected);
  // No file was being read: the report line names none.
  EXPECT_EQ(t.reports.str(), "voldram-replay: Illegal function call (error 5)\n");
}

TEST(FatalError, MessagesByCode) {
  EXPECT_EQ(error_message(76), "Path not found");
  EXPECT_EQ(error_message(7), "Out of memory");
  EXPECT_EQ(error_message(1), "Unprintable error");
  EXPECT_EQ(error_message(54), "Unprintable error");
}
