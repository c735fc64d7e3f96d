#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "hosts/headless/script_host.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/timing.h"
#include "recording/playback.h"
#include "recording/script.h"

using namespace platform;
using namespace hosts::headless;
using namespace recording;

namespace {

std::optional<std::deque<ScriptEvent>> parse(const std::string& text, ScriptError& error) {
  return parse_script(text, error);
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

// Every press the window can deliver has a name that reads back as it.
TEST(Script, EveryPressHasAName) {
  std::vector<KeyPress> presses{KeyPress{false, {}}};
  for (int c = 1; c <= 255; ++c) presses.push_back({true, char_key(static_cast<std::uint8_t>(c))});
  for (int s = static_cast<int>(SpecialKey::up); s <= static_cast<int>(SpecialKey::other); ++s) {
    const auto kind = static_cast<SpecialKey>(s);
    if (kind == SpecialKey::function || kind == SpecialKey::modified_function) {
      for (std::uint8_t n = 1; n <= 12; ++n) presses.push_back({true, special_key(kind, n)});
    } else if (kind == SpecialKey::alt_char) {
      for (const char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-=")) {
        presses.push_back({true, special_key(kind, static_cast<std::uint8_t>(c))});
      }
    } else {
      presses.push_back({true, special_key(kind)});
    }
  }
  for (const KeyPress& p : presses) {
    const std::string name = name_of_press(p);
    const auto back = press_from_name(name);
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(back->queues, p.queues) << name;
    EXPECT_EQ(back->key, p.key) << name;
  }
  EXPECT_EQ(name_of_press({true, char_key(13)}), "Enter");
  EXPECT_EQ(name_of_press({true, char_key(3)}), "Ctrl+C");
  EXPECT_EQ(name_of_press({true, char_key(0x82)}), "Char-130");
  for (const char* bad : {"Char-0", "Char-256", "Char-", "Char-1x"}) {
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

  const auto recorded = parse(
      "clock 09:05:00.25\nahead Char-130\ntimeout\nscreen 00ff00FF00ff00ff\ntype 12\n", error);
  ASSERT_TRUE(recorded);
  ASSERT_EQ(recorded->size(), 6u);
  EXPECT_EQ((*recorded)[0].ticks, 3270025u);
  EXPECT_EQ((*recorded)[1].press.key, char_key(130));
  EXPECT_EQ((*recorded)[2].kind, EventKind::timeout);
  EXPECT_EQ((*recorded)[3].ticks, 0x00ff00ff00ff00ffu);
  // Every event knows its line, for a replay's complaint.
  EXPECT_EQ((*recorded)[5].line_number, 5);
  EXPECT_EQ(*(*recorded)[5].line, "type 12");

  for (const char* bad :
       {"key\n", "ticks -1\n", "ticks 5x\n", "snap ../x\n", "jump 3\n", "key Foo\n", "ahead\n",
        "clock 25:00:00.00\n", "timeout 3\n", "screen 12345\n", "screen 00ff00ff00ff00fg\n"}) {
    EXPECT_FALSE(parse(std::string("key 1\n") + bad, error)) << bad;
    EXPECT_EQ(error.line_number, 2) << bad;
  }
}

TEST(Script, StartTime) {
  EXPECT_EQ(parse_start_time("12:00:00.00"), 4320000u);
  EXPECT_EQ(clock_text(4320000u), "12:00:00.00");
  EXPECT_EQ(clock_text(8639999u), "23:59:59.99");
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
      {"ticks 5\nsnap a\nticks 2\nkey 1\nkey 2\n",
       0,
       -1,
       7,
       1,
       {"wait_for_key 0", "ticks 5", "ticks 2", "key 1"},
       {"a"}},
      // ... and with nothing left the script has ended.
      {"snap a\n", 0, 3, 0, 0, {"wait_for_key 0"}, {"a", "last"}},
      {"ticks 4\n", -1, 3, 4, 0, {"wait_for_key -1", "ticks 4"}, {"last"}},
  };
  const auto root =
      std::filesystem::temp_directory_path() / ("voldram-script-" + std::to_string(::getpid()));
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
        // Each snapshot's narration stands beside it as NAME.txt.
        if (entry.path().extension() == ".png") snaps.push_back(entry.path().stem().string());
      }
    }
    std::sort(snaps.begin(), snaps.end());
    EXPECT_EQ(snaps, c.snaps) << c.script;
  }
  std::filesystem::remove_all(root);
}

// A recording's events are met where they stand, and the game asking for
// another event stops the replay, naming the script's line.
TEST(ScriptHost, RecordedEventsStandWhereTheGameAsks) {
  const std::string blank = digest_text(screen_digest(Display{}));
  const struct {
    std::string script;
    const char* calls;  // k: wait_for_key(0), l: wait_for_key(1), t: time_of_day
    int status;         // -1: every call returned
    std::string seen;   // per call: key or out for a wait, the hundredths for a time
    std::string err;
    std::string queued;  // the characters left in the key queue
  } cases[] = {
      {"clock 10:00:00.50\n", "t", -1, "3600050 ", "", ""},
      // A hand-written script leaves the time to the virtual clock...
      {"key 1\n", "tk", -1, "4320000 key ", "", "1"},
      // ... a recording gives every reading of it.
      {"clock 10:00:00.50\nkey 1\n", "tt", 3, "3600050 ",
       "line 2: \"key 1\": the game reads the time of day here", ""},
      {"clock 10:00:00.00\n", "tt", 3, "3600000 ", "", ""},
      {"clock 10:00:00.50\n", "k", 3, "",
       "line 1: \"clock 10:00:00.50\": the game waits for a key here", ""},
      {"timeout\nkey 1\n", "lk", -1, "out key ", "", "1"},
      {"timeout\n", "k", 3, "",
       "line 1: \"timeout\": the game waits for a key with no time limit here", ""},
      // A key typed ahead arrives as the wait begins and does not end it.
      {"ahead 1\nkey 2\n", "l", -1, "key ", "", "12"},
      {"ahead 1\n", "t", 3, "", "line 1: \"ahead 1\": the game reads the time of day here", ""},
      {"ticks 3\nahead 2\n", "k", 3, "", "line 2: \"ahead 2\": the game waits for a key here", ""},
      {"screen " + blank + "\nkey 1\n", "k", -1, "key ", "", "1"},
      {"type 3\nscreen 0000000000000001\nkey 1\n", "kk", 3, "key ",
       "line 2: \"screen 0000000000000001\": the screen differs (the game shows " + blank + ")",
       "3"},
  };
  for (const auto& c : cases) {
    ScriptError error;
    auto events = parse(c.script, error);
    ASSERT_TRUE(events) << c.script;
    std::ostringstream out;
    std::ostringstream err;
    ScriptOptions options;
    options.out = &out;
    options.err = &err;
    ScriptHost host(std::move(*events), options);
    auto m = std::make_unique<Machine>(host);
    host.bind(*m);
    int status = -1;
    std::string seen;
    try {
      for (const char* call = c.calls; *call; ++call) {
        if (*call == 't') {
          seen += std::to_string(std::lround(time_of_day(*m) * 100.0)) + " ";
        } else {
          const std::uint32_t before = press_count(m->keyboard);
          wait_for_key(*m, *call == 'l' ? 1 : 0);
          seen += press_count(m->keyboard) != before ? "key " : "out ";
        }
      }
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, c.status) << c.script;
    EXPECT_EQ(seen, c.seen) << c.script;
    const std::string ended = "the script ends here, with the game waiting for a key";
    EXPECT_EQ(err.str(), c.err.empty() && status != 3
                             ? ""
                             : "voldram-replay: " + (c.err.empty() ? ended : c.err) + "\n")
        << c.script;
    EXPECT_EQ(out.str(), status == 3 && c.err.empty() ? "script ended\n" : "") << c.script;
    std::string queued;
    while (const auto key = pop_key(m->keyboard)) queued += static_cast<char>(key->character);
    EXPECT_EQ(queued, c.queued) << c.script;
  }
}

// Damaged scripts are refused at their first bad line, cheaply, with the line
// shown quoted, fit for a terminal and cut short.
TEST(Script, BadScriptsAreRefusedCheaplyAndShownSafely) {
  const std::string long_type = "type " + std::string(40'000, 'a');
  const struct {
    std::string text;
    int line;
    std::string said;  // in the error's text
    bool newer = false;
  } cases[] = {
      {"key 1\n" + long_type + "\n", 2, "goes on past 4096 characters"},
      {std::string(100'000, '\0'), 1, "goes on past 4096 characters"},
      {"key \x1b[31mred\n", 1, R"("key \x1b[31mred": unknown key name "\x1b[31mred")"},
      {"key 1\nformat 2 Voldram 1.0\n", 2, "format stands before every event"},
      {"format 3 Voldram 9.1\nkey 1\n", 1,
       "format 3, newer than this program plays (2): it was "
       "made by Voldram 9.1",
       true},
      {"format 3 " + std::string(4000, 'v') + "\n", 1, "made by " + std::string(20, 'v') + "...",
       true},
      {"format " + std::string(4000, '0') + "3 Voldram 9.1\n", 1, "of format 3, newer", true},
      {"format x\n", 1, "format needs a number"},
      {"file 0123456789abcdef\n", 1, "file needs 16 hexadecimal digits"},
      {"file 0123456789abcdeg a.gif\n", 1, "file needs 16 hexadecimal digits"},
  };
  for (const auto& c : cases) {
    ScriptError error;
    EXPECT_FALSE(parse(c.text, error)) << c.said;
    EXPECT_EQ(error.line_number, c.line) << c.said;
    EXPECT_EQ(error.newer_format, c.newer) << c.said;
    const std::string shown = error_text(error);
    EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
    EXPECT_LT(shown.size(), 200u) << shown;
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](char ch) {
      return static_cast<unsigned char>(ch) < 32;
    })) << shown;
  }
  // Names are shown as the text they are: only what is no character is escaped.
  const struct {
    std::string text;
    std::string shown;
  } quoted[] = {
      {std::string(70, 'b'), "\"" + std::string(60, 'b') + "...\" (70 characters)"},
      {"C:\\Users\\\xd0\x97\xd0\xbe\xd1\x8f\\a.rec",
       "\"C:\\Users\\\xd0\x97\xd0\xbe\xd1\x8f\\a.rec\""},
      {"tab\there\x7f", "\"tab\\x09here\\x7f\""},
      {"cut \xd0 \xff \xc0\xaf \xed\xa0\x80", "\"cut \\xd0 \\xff \\xc0\\xaf \\xed\\xa0\\x80\""},
      {"\xf8\x88\x80\x80\x80 \xf0\x9f\x99\x82", "\"\\xf8\\x88\\x80\\x80\\x80 \xf0\x9f\x99\x82\""},
      {std::string(30, 'a') +
           [] {
             std::string cyrillic;
             for (int i = 0; i < 40; ++i) cyrillic += "\xd0\x96";
             return cyrillic;
           }(),
       "\"" + std::string(30, 'a') +
           [] {
             std::string cyrillic;
             for (int i = 0; i < 30; ++i) cyrillic += "\xd0\x96";
             return cyrillic;
           }() +
           "...\" (70 characters)"},
  };
  for (const auto& c : quoted) EXPECT_EQ(quoted_text(c.text), c.shown) << c.text;

  // The keys of one long type line share its text.
  ScriptError error;
  const auto typed = parse("format 2 Voldram 1.0\ntype " + std::string(4000, 'c') + "\r\n", error);
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->front().line, typed->back().line);
  EXPECT_EQ(*typed->back().line, "type " + std::string(4000, 'c'));
  // A Windows editor's byte order mark before the first line.
  const auto marked = parse("\xEF\xBB\xBF# Voldram recording\r\nkey Esc\r\n", error);
  ASSERT_TRUE(marked) << error_text(error);
  EXPECT_EQ(marked->size(), 1u);
  // A digest of all zeros is a digest, not the missing file's marker.
  const auto files = parse(
      "file missing map1.gif\nfile 0000000000000000 z.gif\nfile 00000000000000ff a b.gif", error);
  ASSERT_TRUE(files);
  EXPECT_EQ(files->back().name, "a b.gif");
  EXPECT_EQ(files->back().ticks, 255u);
  EXPECT_FALSE(files->back().missing);
  EXPECT_TRUE(files->front().missing);
  EXPECT_FALSE((*files)[1].missing);
  EXPECT_EQ((*files)[1].ticks, 0u);
}

TEST(Script, WhatIsNotARecordingIsRefused) {
  const auto root =
      std::filesystem::temp_directory_path() / ("voldram-refused-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "folder");
  const auto write = [&root](const char* name, const std::string& text) {
    std::ofstream(root / name, std::ios::binary) << text;
    return root / name;
  };
  const struct {
    std::filesystem::path path;
    std::string said;
  } cases[] = {
      {root / "folder", "a folder"},
      {root / "none", "no such file"},
      {write("empty", ""), "holds no events"},
      {write("comments", "# Voldram\n\n"), "holds no events"},
      {"/dev/null", "not a plain file"},
      {"/dev/zero", "not a plain file"},
  };
  for (const auto& c : cases) {
    if (c.path.string().starts_with("/dev/") && !std::filesystem::exists(c.path)) continue;
    ScriptError error;
    EXPECT_FALSE(read_script_file(c.path, error)) << c.path;
    EXPECT_NE(error_text(error).find(c.said), std::string::npos) << error_text(error);
  }
  ScriptError error;
  const auto events = read_script_file(write("one", "key 1\n"), error);
  ASSERT_TRUE(events);
  EXPECT_EQ(events->size(), 1u);
  std::filesystem::remove_all(root);
}

// The files a recording names are checked as the game opens them; a script
// that names none opens any.
TEST(ScriptHost, FileEventsCheckTheFilesTheGameOpens) {
  const auto root =
      std::filesystem::temp_directory_path() / ("voldram-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  const std::string picture = (root / "a.gif").string();
  std::ofstream(picture, std::ios::binary) << "GIF89a";
  const std::string other = (root / "b.gif").string();
  const std::string gone = (root / "gone.gif").string();
  const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>("GIF89a");
  const std::string right = digest_text(digest_bytes(digest_start, bytes, 6));
  const std::string wrong = digest_text(digest_bytes(digest_start, bytes, 5));
  const struct {
    std::string script;
    std::string opened;
    std::string said;  // in the one line on standard error; empty: the replay goes on
  } cases[] = {
      {"file " + right + " " + picture + "\nkey 1\n", picture, ""},
      {"file missing " + gone + "\nkey 1\n", gone, ""},
      {"key 1\n", picture, ""},
      {"file " + wrong + " " + picture + "\nkey 1\n", picture,
       "is not the recording's picture (its digest here is " + right + ")"},
      {"file " + right + " " + gone + "\nkey 1\n", gone, "is missing here"},
      {"file missing " + picture + "\nkey 1\n", picture, "the recording was made without it"},
      {"file " + right + " " + picture + "\nkey 1\n", other, "the game opens"},
      {"key 1\nfile " + right + " " + picture + "\n", picture, "line 1: \"key 1\": the game opens"},
  };
  for (const auto& c : cases) {
    ScriptError error;
    auto events = parse(c.script, error);
    ASSERT_TRUE(events) << c.script;
    std::ostringstream err;
    ScriptOptions options;
    options.err = &err;
    ScriptHost host(std::move(*events), options);
    auto m = std::make_unique<Machine>(host);
    host.bind(*m);
    int status = -1;
    try {
      InputFile file;
      open_game_file(m->host, file, c.opened, "");
      wait_for_key(*m, 0);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, c.said.empty() ? -1 : 3) << c.script << err.str();
    const std::string said = err.str();
    if (!c.said.empty()) {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
  }
  std::filesystem::remove_all(root);
}

namespace {

struct GaveUp {};

// A host that shows nothing and sleeps no time, adding up the pauses asked of it.
class PauseCounter final : public platform::Host {
 public:
  void open_display(const Display&) override {}
  void close_display() override {}
  std::uint64_t ticks() override { return 0; }
  std::uint32_t centiseconds_of_day() override { return 0; }
  void wait_event(std::uint32_t, std::optional<std::uint64_t>) override {}
  void wait_tick() override {}
  void beep() override {}
  void pause(std::chrono::microseconds length) override {
    paused += length;
    if (++pauses == give_up_at) throw GaveUp{};
  }
  [[noreturn]] void exit_process(int status) override { throw ProgramExit{status}; }
  std::chrono::microseconds paused{0};
  int pauses = 0;
  int give_up_at = 0;  // not 0: the pause that leaves a playback held at its end
};

}  // namespace

// The viewer's speed scales every pause (the game's pacing and the player's
// recorded waiting) and a seek plays at full speed to its wait, with the
// screens the recording holds at every wait.
TEST(Playback, SpeedScalesEveryPauseAndSeeksReachTheirWait) {
  using std::chrono::microseconds;
  const std::string blank = digest_text(screen_digest(Display{}));
  const std::string script = "screen " + blank + "\nticks 182\nkey 1\nscreen " + blank +
                             "\nkey 2\nscreen " + blank + "\nkey 3\n";
  // 182 ticks are 10 seconds of the PC clock.
  const microseconds waited = std::chrono::duration_cast<microseconds>(start_of_tick(182));
  const microseconds painted(300'000);
  const struct {
    int faster;  // presses of faster()
    int seek;    // the turn to reach at full speed first
    microseconds expected;
  } cases[] = {
      {0, 0, waited + 3 * painted},
      {1, 0, (waited + 3 * painted) / 2},
      {3, 0, (waited + 3 * painted) / 8},
      {4, 0, microseconds(0)},
      {0, 2, 2 * painted},  // to the second wait at full speed, then 1x
  };
  for (const auto& c : cases) {
    ScriptError error;
    auto events = parse(script, error);
    ASSERT_TRUE(events);
    PauseCounter inner;
    recording::Playback playback(inner, std::move(*events));
    auto m = std::make_unique<Machine>(playback);
    playback.bind(*m);
    for (int i = 0; i < c.faster; ++i) playback.faster();
    playback.seek(c.seek);
    std::vector<std::uint32_t> turns;
    for (int i = 0; i < 3; ++i) {
      wait_for_key(*m, 0);
      turns.push_back(static_cast<std::uint32_t>(playback.status().turn));
      playback.pause(painted);
    }
    EXPECT_EQ(turns, (std::vector<std::uint32_t>{1, 2, 3})) << c.faster << " " << c.seek;
    // Within a microsecond a slice, for rounding.
    EXPECT_NEAR(static_cast<double>(inner.paused.count()), static_cast<double>(c.expected.count()),
                16.0)
        << c.faster << " " << c.seek;
    EXPECT_EQ(viewer_text(playback.status()),
              "turn 3 of 3, " +
                  std::string(c.faster == 4 ? "fastest" : std::to_string(1 << c.faster) + "x"));
  }
}

// A recording that runs out holds its last screen, and its viewer is told so
// only then.
TEST(Playback, RunningOutIsToldToTheViewer) {
  const std::string blank = digest_text(screen_digest(Display{}));
  ScriptError error;
  auto events = parse("screen " + blank + "\nkey 1\n", error);
  ASSERT_TRUE(events);
  PauseCounter inner;
  inner.give_up_at = 10;
  recording::Playback playback(inner, std::move(*events));
  auto m = std::make_unique<Machine>(playback);
  playback.bind(*m);
  wait_for_key(*m, 0);
  EXPECT_FALSE(playback.status().over);
  EXPECT_THROW(wait_for_key(*m, 0), GaveUp);
  EXPECT_TRUE(playback.status().over);
}
