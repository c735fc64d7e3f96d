// The kept game: a recording cut anywhere goes on from its last whole event
// into the very wait where it stopped, the same file writing on, and the
// finished file replays to the same end; a recording watched is taken over.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/narration.h"
#include "main.h"
#include "platform/machine.h"
#include "recording/keeper.h"
#include "recording/kept_games.h"
#include "recording/recorder.h"
#include "scratch_folder.h"
#include "test_machine.h"

namespace fs = std::filesystem;
using namespace recording;

namespace {

const std::string& campaign() {
  static const std::string text = read_text(fs::path(VOLDRAM_RECORDINGS) / "whole_campaign");
  return text;
}

std::deque<ScriptEvent> parsed(std::string_view text) {
  ScriptError error;
  auto events = parse_recording(text, error);
  EXPECT_TRUE(events) << error_text(error);
  return events ? std::move(*events) : std::deque<ScriptEvent>{};
}

struct Killed {};
struct Ended {
  int status = 0;
};

// A player at the window who plays the events of a recording again: its
// keys when the game waits, its clock readings, its waits run out. Past its
// last event the program is killed. Watching, it takes over at a turn.
class Player final : public platform::Host {
 public:
  Player(std::deque<ScriptEvent> events, std::size_t from)
      : events_(std::move(events)), next_(from) {}

  // Keys typed ahead of the next wait are typed now: the keeper holds them.
  void type_ahead() {
    for (std::size_t i = next_; i < events_.size(); ++i) {
      const EventKind k = events_[i].kind;
      if (k == EventKind::key || k == EventKind::ticks || k == EventKind::timeout) break;
      if (k == EventKind::ahead) {
        keeper->hold(events_[i].press);
        events_[i].kind = EventKind::snap;  // typed
      }
    }
  }

  void open_display(const platform::Display&) override {}
  void close_display() override {}
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override {
    typed_ahead();
    while (next_ < events_.size() && events_[next_].kind != EventKind::clock) ++next_;
    if (next_ == events_.size()) throw Killed{};
    return static_cast<std::uint32_t>(events_[next_++].ticks);
  }
  void wait_event(std::uint32_t, std::optional<std::uint64_t> deadline) override {
    listen();
    if (taking_over_) {
      next_ = keeper->viewer()->played().size();
      taking_over_ = false;
    }
    typed_ahead();
    if (!first_screen) {
      first_screen = screen_digest(machine->display);
      said_first = said;
      first_lines = game::narration_lines(machine->console);
    }
    for (; next_ < events_.size(); ++next_) {
      const ScriptEvent& e = events_[next_];
      if (e.kind == EventKind::ticks) {
        clock_ += e.ticks;
      } else if (e.kind == EventKind::timeout) {
        if (deadline) clock_ = std::max(clock_, *deadline);
        ++next_;
        // Typed while the game goes on after the run-out, not in the wait.
        ahead_due_ = true;
        return;
      } else if (e.kind == EventKind::key) {
        keeper->hold(e.press);
        ++next_;
        type_ahead();
        return;
      }
    }
    throw Killed{};
  }
  void wait_tick() override { ++clock_; }
  void beep() override {}
  void pause(std::chrono::microseconds) override {
    listen();
    typed_ahead();
    Playback* viewer = keeper->viewer();
    if (take_over_at == 0 || !viewer || viewer->status().turn < take_over_at) return;
    // The viewer's key as the turn shows: the player plays on from where
    // the playback stops.
    viewer->take_over();
    take_over_at = 0;
    taking_over_ = true;
  }
  [[noreturn]] void exit_process(int status) override { throw Ended{status}; }
  // The window's narration, read where it reads: what a listener hears.
  void text_replaced() override { listen(); }
  void kept_game_replaying(bool replaying) override {
    calls.push_back(replaying ? "replaying" : "a new game");
    game::mute_narration(narration, replaying);
  }
  void kept_game_goes_on(std::string_view began, int stage) override {
    calls.push_back("goes on " + std::string(began) + " " + std::to_string(stage));
    game::narrate_going_on(narration, began, stage);
  }
  void listen() {
    if (!machine) return;
    for (std::string& line : game::narration_news(machine->console, narration))
      said.push_back(std::move(line));
  }

  void typed_ahead() {
    if (ahead_due_) type_ahead();
    ahead_due_ = false;
  }

  KeptGame* keeper = nullptr;
  platform::Machine* machine = nullptr;
  int take_over_at = 0;
  std::uint64_t first_screen = 0;  // as the player first had the controls
  std::vector<std::string> calls;  // the keeper's word of its replay
  game::NarrationLog narration;
  std::vector<std::string> said;
  // What was said by then, and the screen in words there.
  std::vector<std::string> said_first;
  std::vector<std::string> first_lines;

 private:
  std::deque<ScriptEvent> events_;
  std::size_t next_;
  std::uint64_t clock_ = 0;
  bool taking_over_ = false;
  bool ahead_due_ = false;
};

struct Played {
  int status = -1;  // -1: killed
  std::uint64_t first_screen = 0;
  std::vector<std::string> calls;
  std::vector<std::string> said;
  std::vector<std::string> said_first;
  std::vector<std::string> first_lines;
};

// The player plays `events` from `from` on a keeper for a new game written
// to `file`, set up by `setup` (to go on or watch).
Played play(const fs::path& file, const std::deque<ScriptEvent>& events, std::size_t from,
            const std::function<void(KeptGame&, Player&)>& setup) {
  Player player(events, from);
  KeptGame keeper(
      player, [file] { return std::fopen(file.string().c_str(), "wb"); }, "test recording");
  platform::Machine machine(keeper);
  player.keeper = &keeper;
  player.machine = &machine;
  setup(keeper, player);
  keeper.bind(machine);
  player.type_ahead();
  Played run;
  for (bool again = true; again;) {
    again = false;
    try {
      run_program(machine);
    } catch (const Ended& end) {
      run.status = end.status;
    } catch (const Killed&) {
    } catch (const Restart&) {
      keeper.restart(machine);
      again = true;
    }
  }
  run.first_screen = player.first_screen;
  run.calls = player.calls;
  run.said = player.said;
  run.said_first = player.said_first;
  run.first_lines = player.first_lines;
  return run;
}

// The screen the player saw at the first key or run-out at or after `from`.
std::uint64_t screen_before_answer(const std::deque<ScriptEvent>& events, std::size_t from) {
  std::uint64_t screen = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == EventKind::screen) screen = events[i].ticks;
    if (i >= from && (events[i].kind == EventKind::key || events[i].kind == EventKind::timeout))
      break;
  }
  return screen;
}

// The game in `text` replayed by the scripted host: its exit status and last screen.
std::pair<int, std::uint64_t> replayed(const std::string& text) {
  testing_support::TestMachine m(text);
  const int status = m.run(run_program);
  return {status, screen_digest(m->display)};
}

class KeptGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    was = fs::current_path();
    fs::current_path(VOLDRAM_PICTURE_DIR);
  }
  void TearDown() override { fs::current_path(was); }
  fs::path was;
  ScratchFolder scratch{"voldram-keep-"};
};

// The offset where the line holding `text` begins.
std::size_t line_of(const std::string& text, const std::string& what, int nth = 1) {
  std::size_t at = 0;
  for (int i = 0; i < nth; ++i) at = text.find("\n" + what, at + 1);
  EXPECT_NE(at, std::string::npos) << what;
  return at + 1;
}

TEST(KeptText, CutAtEveryByteOfTheLastEventsReadsToTheLastWholeOne) {
  const std::string& text = campaign();
  const std::size_t from = line_of(text, "screen 3963bdff4a07223e");
  const std::size_t events_before = parsed(text.substr(0, from)).size();
  for (std::size_t cut = from; cut <= text.size(); ++cut) {
    const KeptText kept = read_kept_text(text.substr(0, cut));
    const std::string whole = text.substr(0, text.rfind('\n', cut - 1) + 1);
    ASSERT_EQ(kept.whole, whole) << "cut at " << cut;
    const std::size_t lines_in = static_cast<std::size_t>(
        std::count(whole.begin() + static_cast<std::ptrdiff_t>(from), whole.end(), '\n'));
    // screen, ticks, key, then the exit's comment.
    const std::size_t events = events_before + std::min<std::size_t>(lines_in, 3);
    ASSERT_EQ(parsed(kept.whole).size(), events) << "cut at " << cut;
    EXPECT_EQ(kept.ended, cut == text.size()) << "cut at " << cut;
  }
}

TEST(KeptText, SaysTheStageAndHowTheGameEnded) {
  const KeptText won = read_kept_text(campaign());
  EXPECT_TRUE(won.ended);
  EXPECT_EQ(won.stage, 4);
  EXPECT_EQ(won.outcome, "victory");
  const KeptText lost = read_kept_text(read_text(fs::path(VOLDRAM_RECORDINGS) / "lost_game"));
  EXPECT_EQ(lost.outcome, "defeat");
  const KeptText going = read_kept_text(campaign().substr(0, line_of(campaign(), "file", 30)));
  EXPECT_FALSE(going.ended);
  EXPECT_EQ(going.outcome, "");
  EXPECT_GE(going.stage, 1);
}

// A game killed at a cut goes on: the player has the controls at the wait
// where it stopped, with that wait's screen, and the file written on replays
// to the end the whole game has.
TEST_F(KeptGameTest, GoesOnFromWhereverItWasCut) {
  const std::string& text = campaign();
  const auto [status, last_screen] = replayed(text);
  ASSERT_EQ(status, 0);
  const std::size_t stage2 = line_of(text, "file ", 31);
  struct Case {
    const char* name;
    std::size_t cut;
  };
  const std::vector<Case> cases{
      {"after a screen", line_of(text, "screen", 40) + 25},
      {"after the ticks of a wait",
       line_of(text, "ticks", 20) + text.substr(line_of(text, "ticks", 20)).find('\n') + 1},
      {"after a key",
       line_of(text, "key", 30) + text.substr(line_of(text, "key", 30)).find('\n') + 1},
      {"in the middle of a line", stage2 + 9},
      {"after the last key", text.size() - 9},
      {"in the exit's line", text.size() - 3},
  };
  // And every byte of the last three events, the exit's line after them.
  std::vector<Case> every_byte;
  for (std::size_t cut = line_of(text, "screen 3963bdff4a07223e"); cut <= text.size(); ++cut) {
    every_byte.push_back({"a cut in the last events", cut});
  }
  const std::deque<ScriptEvent> all = parsed(text);
  int runs = 0;
  for (const std::vector<Case>* table :
       {&cases, static_cast<const std::vector<Case>*>(&every_byte)}) {
    for (const Case& c : *table) {
      SCOPED_TRACE(std::string(c.name) + ", at byte " + std::to_string(c.cut));
      // The kept file as the kill left it, found as the program finds it.
      const fs::path folder = scratch.path / ("cut" + std::to_string(++runs));
      fs::create_directory(folder);
      const fs::path file = folder / "game-20270102-120000-1.rec";
      { std::ofstream(file, std::ios::binary) << text.substr(0, c.cut); }
      const KeptText kept_text = read_kept_text(text.substr(0, c.cut));
      std::vector<std::string> refused;
      std::optional<FoundGame> found = find_game_to_go_on(folder, refused);
      EXPECT_TRUE(refused.empty());
      if (kept_text.ended) {
        EXPECT_FALSE(found);  // nothing to go on with
        continue;
      }
      if (kept_text.stage == 0) {
        // Before the first battle it is never offered, but goes on when named.
        EXPECT_FALSE(found);
        OpenRefusal refusal = OpenRefusal::none;
        std::string why;
        found = open_game_to_go_on(file, refusal, why);
        EXPECT_EQ(why, "");
      }
      ASSERT_TRUE(found);
      // The player plays on with what the kept file does not hold.
      const std::size_t from = found->events.size();
      GoingOn going{std::move(found->events),
                    found->stream,
                    false,
                    [](const std::string& what) {
                      ADD_FAILURE() << what;
                      return what;
                    },
                    std::nullopt,
                    kept_game_began(file)};
      const Played run = play(file, all, from, [&going](KeptGame& k, Player&) { k.go_on(going); });
      EXPECT_EQ(run.status, 0);
      if (from < all.size()) {
        EXPECT_EQ(run.first_screen, screen_before_answer(all, from));
      }
      // Said at the player's first wait: where the game goes on, then the
      // screen there, not the game before (a game kept to its last key ends
      // with no wait, and nothing to say).
      std::vector<std::string> calls{"replaying"};
      if (from < all.size()) calls.push_back("goes on 12:00 " + std::to_string(kept_text.stage));
      EXPECT_EQ(run.calls, calls);
      if (from < all.size()) {
        ASSERT_FALSE(run.said.empty());
        EXPECT_EQ(run.said.front(), game::going_on_line("12:00", kept_text.stage));
        EXPECT_EQ(
            std::count(run.said.begin(), run.said.end(), game::picture_description("intro1.gif")),
            0);
        std::vector<std::string> heard{run.said.front()};
        heard.insert(heard.end(), run.first_lines.begin(), run.first_lines.end());
        EXPECT_EQ(run.said_first, heard);
      }
      const std::string written = read_text(file);
      EXPECT_TRUE(written.starts_with(kept_text.whole));
      const auto [again, again_screen] = replayed(written);
      EXPECT_EQ(again, 0);
      EXPECT_EQ(again_screen, last_screen);
    }
  }
}

}  // namespace

namespace {

// Watching, the player takes over at a turn: the new file begins with what
// was watched, goes on with the player's keys and replays to the same end.
TEST_F(KeptGameTest, TakesOverARecordingWatched) {
  const std::string& text = campaign();
  const auto [status, last_screen] = replayed(text);
  const std::deque<ScriptEvent> all = parsed(text);
  for (const int turn : {1, 30, 104}) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    const fs::path file = scratch.path / ("taken" + std::to_string(turn) + ".rec");
    const Played run = play(file, all, 0, [&all, turn](KeptGame& k, Player& p) {
      k.watch(all);
      k.viewer()->seek(turn);
      p.take_over_at = turn;
    });
    EXPECT_EQ(run.status, 0);
    const std::string written = read_text(file);
    const auto [again, again_screen] = replayed(written);
    EXPECT_EQ(again, status);
    EXPECT_EQ(again_screen, last_screen);
    // The watched part and the player's, played as the recording was: the
    // same events, none twice.
    const std::deque<ScriptEvent> taken = parsed(written);
    ASSERT_EQ(taken.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
      ASSERT_EQ(event_line(taken[i]), event_line(all[i])) << "event " << i;
    }
  }
}

}  // namespace

namespace {

// A kept game made with another picture does not go on: the player is told
// in one line, and a new game begins, kept in a file of its own.
TEST_F(KeptGameTest, AKeptGameOfOtherPicturesGivesANewGame) {
  const std::string& text = campaign();
  std::string kept = text.substr(0, line_of(text, "key", 20));
  const std::size_t map = kept.find("file d3d2d33cf4c066a1 map1.gif");
  ASSERT_NE(map, std::string::npos);
  kept.replace(map + 5, 16, "0123456789abcdef");
  const fs::path old_file = scratch.path / "old.rec";
  std::ofstream(old_file, std::ios::binary) << kept;
  std::vector<std::string> told;
  GoingOn going{parsed(kept), std::fopen(old_file.string().c_str(), "ab"), false,
                [&told](const std::string& what) {
                  told.push_back(what);
                  return what;
                },
                std::nullopt};
  const fs::path file = scratch.path / "new.rec";
  const Played run =
      play(file, parsed(text), 0, [&going](KeptGame& k, Player&) { k.go_on(going); });
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("\"map1.gif\" is not the recording's picture"), std::string::npos)
      << told[0];
  EXPECT_EQ(read_text(old_file), kept);
  EXPECT_EQ(run.status, 0);
  // Nothing said of the replay; the new game from its title.
  EXPECT_EQ(run.calls, (std::vector<std::string>{"replaying", "a new game"}));
  ASSERT_FALSE(run.said.empty());
  EXPECT_EQ(run.said.front(), game::picture_description("intro1.gif"));
  EXPECT_EQ(replayed(read_text(file)), replayed(text));
}

}  // namespace
