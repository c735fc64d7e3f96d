#pragma once
// A recording played back on any host: its keys, its clock and its waits,
// at the pace they were played (the inner host's pauses: a host without a
// display plays it at once). Where the game asks for another event than the
// recording's next, one line goes to the inner host's report and the program
// ends with `astray_status`; at the end of a recording cut short the host
// keeps its last screen.
//
// The viewer's controls, from any thread: pause, the speed (1x, 2x, 4x, 8x
// and as fast as the machine can: every pacing pause scaled, no screen
// changed), and the next or previous turn, a turn being one wait for a key.
// A turn back is reached by playing the recording again from the start at
// full speed: the playback throws `Restart` out of the game, whose starter
// calls restart() and runs the game again.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "platform/host.h"
#include "recording/cues.h"

namespace platform {
struct Machine;
}

namespace recording {

// The exit status of a replay that went astray.
inline constexpr int astray_status = 3;

// The speeds of a replay, slowest first; 0 is as fast as the machine can.
inline constexpr std::array<int, 5> replay_speeds{1, 2, 4, 8, 0};

// Where a replay stands, for the viewer.
struct ViewerStatus {
  int turn = 0;   // the waits for a key reached so far
  int turns = 0;  // the recording's waits for a key
  int speed = 1;  // one of replay_speeds
  bool paused = false;
  bool over = false;  // the recording has run out: its last screen stays
};

// The title a window or page shows for a replay: "turn 3 of 40, 2x, paused".
std::string viewer_text(const ViewerStatus& status);

// Thrown out of the game to play the recording again from the start (or,
// for a kept game, to start it afresh: see keeper.h).
struct Restart {};

// The machine as a new one, the display changed byte by byte as the host
// may be showing it.
void reset_machine(platform::Machine& machine);

class Playback final : public platform::Host {
 public:
  Playback(platform::Host& inner, std::deque<ScriptEvent> events);

  void bind(platform::Machine& machine) { machine_ = &machine; }

  // Any thread: the viewer's controls.
  void toggle_pause();
  void faster();
  void slower();
  void next_turn();
  void previous_turn();
  // Before the game starts: play at full speed to this turn.
  void seek(int turn);
  ViewerStatus status();
  // Any thread: the player takes the controls at the current wait, or at
  // once where the recording is over; the rest of it is dropped.
  void take_over();

  // Before the game starts: the recording as fast as the machine can, and
  // at its end the controls handed over (to whoever stands over this
  // playback), not the last screen held.
  void play_then_hand_over();
  // Where the game goes astray, `astray(what)` is called, not the program
  // ended; it must not return.
  void on_astray(std::function<void(const std::string&)> astray) { astray_ = std::move(astray); }

  // The game thread: the controls are handed over, and what was played.
  bool handed_over() const { return handed_over_; }
  // True when nothing but snapshots is left to play in a hand-over.
  bool played_out() const;
  // The recording ended with the screen of the wait that took the hand-over.
  bool screen_at_hand_over() const { return screen_at_hand_over_; }
  std::deque<ScriptEvent> played() const;

  // The game thread, after catching Restart: the recording from its start
  // and the machine as a new one, the display changed byte by byte as the
  // host may be showing it.
  void restart(platform::Machine& machine);

  void open_display(const platform::Display& display) override { inner_.open_display(display); }
  void close_display() override { inner_.close_display(); }
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override;
  void wait_begins() override;
  void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) override;
  void wait_tick() override;
  void beep() override { inner_.beep(); }
  void pause(std::chrono::microseconds length) override { pace(length); }
  void file_opened(std::string_view name, int error) override;
  [[noreturn]] void exit_process(int status) override;
  void report(std::string_view line) override { inner_.report(line); }
  void trace(std::string_view line) override { inner_.trace(line); }
  void file_wanted(std::string_view name) override { inner_.file_wanted(name); }
  void text_replaced() override { inner_.text_replaced(); }

 private:
  void pass_ticks(std::uint64_t ticks);
  void pace(std::chrono::microseconds length);
  [[noreturn]] void went_astray(const std::string& what);
  // Returns only when the player takes over.
  void recording_over();
  bool taking_over();

  platform::Host& inner_;
  const std::deque<ScriptEvent> events_;  // the whole recording, for a restart
  ScriptFeed feed_;
  platform::Machine* machine_ = nullptr;
  std::uint64_t clock_ = 0;
  bool hand_over_at_end_ = false;
  bool handed_over_ = false;
  bool screen_at_hand_over_ = false;
  std::size_t dropped_ = 0;  // the events a take-over left unplayed
  std::function<void(const std::string&)> astray_;

  std::mutex viewer_lock_;  // guards what follows
  std::size_t speed_index_ = 0;
  bool paused_ = false;
  int turn_ = 0;
  int turns_ = 0;
  int seek_to_ = 0;  // not 0: the turn to reach at full speed
  bool restart_ = false;
  bool over_ = false;
  bool take_over_ = false;
};

}  // namespace recording
