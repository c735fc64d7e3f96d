#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/host/headless/script.h"
#include "platform/host/headless/script_host.h"
#include "platform/machine.h"
#include "platform/timing.h"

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

TEST(ScriptHost, EventsAtLimitedAndUnlimitedWaits) {
  const struct {
    const char* script;
    std::int32_t seconds;
    int status;  // -1: the wait returned
    std::uint64_t clock;
    std::size_t left;
    std::vector<std::string> trace;
    std::vector<std::string> snaps;
  } cases[] = {
      // A limited wait ends on a key that comes next, snaps on the way written.
      {"snap a\nkey 1\n", 1, -1, 0, 0, {"wait_for_key 1", "key 1"}, {"a"}},
      {"key Shift\n", 1, -1, 0, 0, {"wait_for_key 1", "key Shift"}, {}},
      // Otherwise it runs out by itself and the events wait for the next block.
      {"snap a\nticks 5\nkey 1\n", 1, -1, 18, 2, {"wait_for_key 1"}, {"a"}},
      {"", 1, -1, 18, 0, {"wait_for_key 1"}, {}},
      {"snap a\n", 3, -1, 55, 0, {"wait_for_key 3"}, {"a"}},
      // An unlimited wait goes through ticks events to the next key.
      {"ticks 5\nsnap a\nticks 2\nkey 1\nkey 2\n", 0, -1, 7, 1,
       {"wait_for_key 0", "ticks 5", "ticks 2", "key 1"}, {"a"}},
      // ... and with nothing left the script has ended.
      {"snap a\n", 0, 3, 0, 0, {"wait_for_key 0"}, {"a", "last"}},
      {"ticks 4\n", -1, 3, 4, 0, {"wait_for_key -1", "ticks 4"}, {"last"}},
  };
  const auto root = std::filesystem::temp_directory_path() / ("voldram-script-" + std::to_string(::getpid()));
  int n = 0;
  for (const auto& c : cases) {
    ScriptError error;
    auto events = parse(c.script, error);
    ASSERT_TRUE(events) << c.script;
    std::ostringstream trace;
    std::ostringstream out;
    ScriptOptions options;
    options.trace = &trace;
    options.out = &out;
    options.snapshot_dir = root / std::to_string(n++) / "made";
    ScriptHost host(std::move(*events), options);
    auto m = std::make_unique<Machine>(host);
    host.bind(*m);
    int status = -1;
    try {
      wait_for_key(*m, c.seconds);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, c.status) << c.script;
    EXPECT_EQ(out.str(), status == 3 ? "script ended\n" : "") << c.script;
    EXPECT_EQ(host.ticks(), c.clock) << c.script;
    EXPECT_EQ(host.events_left(), c.left) << c.script;
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, c.trace) << c.script;
    std::vector<std::string> snaps;
    if (std::filesystem::exists(*options.snapshot_dir)) {
      for (const auto& entry : std::filesystem::directory_iterator(*options.snapshot_dir)) {
        snaps.push_back(entry.path().stem().string());
      }
    }
    std::sort(snaps.begin(), snaps.end());
    EXPECT_EQ(snaps, c.snaps) << c.script;
  }
  std::filesystem::remove_all(root);
}
