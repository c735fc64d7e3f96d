#pragma once
// The scripted headless host: no window and no real time. A virtual clock
// moves only when the script says so or a limited wait runs out, and script
// events reach the game only while it is blocked waiting for a key (a key
// typed ahead as a wait begins). A recording's events are checked where they
// stand: a replay that has gone astray stops at once.

#include <deque>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/narration.h"
#include "platform/host.h"
#include "recording/cues.h"

namespace platform {
struct Machine;
}

namespace hosts::headless {

// Thrown by exit_process and caught by whoever started the game: the
// runner's main, or a test.
struct ProgramExit {
  int status = 0;
};

struct ScriptOptions {
  std::ostream* trace = nullptr;                      // --trace
  std::optional<std::filesystem::path> snapshot_dir;  // --snapshots: NAME.png, .txt, .news.txt
  std::uint32_t start_centiseconds = 12 * 360000;     // --start-time
  std::ostream* out = nullptr;                        // where "script ended" goes
  std::ostream* err = nullptr;                        // where a replay that went astray says so
  std::ostream* report = nullptr;                     // the game's report lines, if anywhere
  std::uint64_t tick_budget = 0;                      // 0: none; past it the run is stopped
};

// Exit status when the game blocks with no event left, or when it asks for
// another event than the script's next.
inline constexpr int script_ended_status = 3;
// Exit status when the virtual clock passes the tick budget: a game that
// never comes to an end.
inline constexpr int tick_budget_status = 4;

class ScriptHost final : public platform::Host {
 public:
  ScriptHost(std::deque<recording::ScriptEvent> events, ScriptOptions options);

  // The machine whose keyboard receives the presses; before the game starts.
  void bind(platform::Machine& machine) { machine_ = &machine; }

  void open_display(const platform::Display& display) override;
  void close_display() override;
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override;
  void wait_begins() override;
  void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) override;
  void wait_tick() override { advance(1); }
  void beep() override { trace("beep"); }
  void pause(std::chrono::microseconds) override { keep_news(); }
  void text_replaced() override { keep_news(); }
  void file_opened(std::string_view name, int error) override;
  [[noreturn]] void exit_process(int status) override;
  void trace(std::string_view line) override;
  void report(std::string_view line) override;

  std::size_t events_left() const { return feed_.events.size(); }
  void set_tick_budget(std::uint64_t ticks) { options_.tick_budget = ticks; }

 private:
  void write_snap(const std::string& name);
  void keep_news();
  void deliver(const recording::ScriptEvent& event);
  [[noreturn]] void script_ended();
  [[noreturn]] void went_astray(const std::string& what);
  void advance(std::uint64_t ticks);

  recording::ScriptFeed feed_;
  ScriptOptions options_;
  platform::Machine* machine_ = nullptr;
  std::uint64_t clock_ = 0;
  // What the narration has said since the last snap, at the moments the
  // window's --narrate says it.
  game::NarrationLog narration_;
  std::vector<std::string> news_;
};

}  // namespace hosts::headless
