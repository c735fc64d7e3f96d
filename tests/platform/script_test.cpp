#include <gtest/gtest.h>

#include <sstream>

#include "platform/host/headless/script.h"
#include "platform/host/headless/script_host.h"

using namespace platform;
using namespace platform::headless;

namespace {

std::optional<std::deque<ScriptEvent>> parse(const std::string& text, ScriptError& error) {
  std::istringstream in(text);
  return parse_script(in, error);
}

}  // namespace

TEST(Script, KeyNames) {
  const struct {
    const char* name;
    bool queues;
    Key key;
  } cases[] = {
      {"3", true, char_key('3')},
      {"Enter", true, char_key(13)},
      {"Space", true, char_key(' ')},
      {"Shift", false, {}},
      {"CapsLock", false, {}},
      {"Ctrl+C", true, char_key(3)},
      {"Ctrl+z", true, char_key(26)},
      {"Ctrl+Enter", true, char_key(10)},
      {"Ctrl+\\", true, char_key(28)},
      {"Ctrl+]", true, char_key(29)},
      {"Ctrl+Break", true, special_key(SpecialKey::ctrl_break)},
      {"Ctrl+Left", true, special_key(SpecialKey::ctrl_left)},
      {"F12", true, special_key(SpecialKey::function, 12)},
      {"Shift+F3", true, special_key(SpecialKey::modified_function, 3)},
      {"Alt+X", true, special_key(SpecialKey::alt_char, 'X')},
      {"Alt+-", true, special_key(SpecialKey::alt_char, '-')},
      {"Ctrl+2", true, special_key(SpecialKey::ctrl_2)},
  };
  for (const auto& c : cases) {
    const auto press = press_from_name(c.name);
    ASSERT_TRUE(press) << c.name;
    EXPECT_EQ(press->queues, c.queues) << c.name;
    if (c.queues) {
      EXPECT_EQ(press->key, c.key) << c.name;
    }
  }
  for (const char* bad : {"F13", "F0", "Ctrl+", "Enterr", "Alt+!", "", "Super"}) {
    EXPECT_FALSE(press_from_name(bad)) << bad;
  }
}

TEST(Script, EventsAndErrors) {
  ScriptError error;
  const auto events = parse("# comment\n\n  \t\nkey Esc\ntype 1 2\nticks 40\nsnap title\n", error);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 6u);
  EXPECT_EQ((*events)[2].name, "Space");
  EXPECT_EQ((*events)[4].ticks, 40u);
  EXPECT_EQ((*events)[5].name, "title");

  for (const char* bad : {"key\n", "ticks -1\n", "ticks 5x\n", "snap ../x\n", "jump 3\n", "key Foo\n"}) {
    EXPECT_FALSE(parse(std::string("key 1\n") + bad, error)) << bad;
    EXPECT_EQ(error.line_number, 2) << bad;
  }
}

TEST(Script, StartTime) {
  EXPECT_EQ(parse_start_time("12:00:00.00"), 4320000u);
  EXPECT_EQ(parse_start_time("23:59:59.99"), 8639999u);
  EXPECT_EQ(parse_start_time("00:00:01"), 100u);
  for (const char* bad : {"24:00:00.00", "12:60:00.00", "1:00:00.00", "12:00:00,00", "noon"}) {
    EXPECT_FALSE(parse_start_time(bad)) << bad;
  }
}
