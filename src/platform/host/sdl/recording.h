#pragma once
// Recordings in the window: a game written as it is played, in the event
// script that the headless runner plays to the same screens and the same
// end, and a recording played back in the window at the pace it was played.
//
// Both hosts stand between the window's host and the game. The tick clock
// the game sees moves only as the script says (the ticks of a block, the
// run-out of a limited wait), and a key press reaches the game only where
// the script can name the moment: at a block, or as a wait begins.

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/host/headless/script.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/keys.h"

namespace platform::sdl {

// What --record and --replay ask for, opened before the window is.
struct Recording {
  std::FILE* record = nullptr;                              // written as the game goes
  std::optional<std::deque<headless::ScriptEvent>> replay;  // played back
};

// Opens the file to write (`record`) or reads and parses the one to play
// (`replay`); an empty name asks for nothing. On a file that cannot be had,
// writes one line to standard error and returns nothing.
std::optional<Recording> open_recording(const std::string& record, const std::string& replay);

// The game played in the window, written to `file` event by event, each
// flushed at once: a closed window or a crash loses nothing played.
class Recorder final : public Host {
 public:
  Recorder(SdlHost& window, std::FILE* file);

  void bind(Machine& machine) { machine_ = &machine; }

  // The window's thread: one key press, held until the game looks.
  void hold(const KeyPress& press);

  void open_display(const Display& display) override { window_.open_display(display); }
  void close_display() override { window_.close_display(); }
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override;
  void wait_begins() override;
  void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) override;
  void wait_tick() override;
  void beep() override { window_.beep(); }
  void pause(std::chrono::microseconds length) override { window_.pause(length); }
  [[noreturn]] void exit_process(int status) override;
  void trace(std::string_view line) override;
  void report(std::string_view line) override;

 private:
  void write(const std::string& line);
  void deliver(const KeyPress& press, std::string_view verb);

  SdlHost& window_;
  std::FILE* file_;
  Machine* machine_ = nullptr;
  std::uint64_t clock_ = 0;  // the game thread's only
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<KeyPress> held_;  // under lock_
};

// A recording played in the window: its keys, its clock and its waits, at
// the pace they were played. Where the game asks for another event than the
// recording's next, one line goes to standard error and the program ends
// with status 3; at the end of a recording cut short the window keeps its
// last screen.
class Playback final : public Host {
 public:
  Playback(SdlHost& window, std::deque<headless::ScriptEvent> events);

  void bind(Machine& machine) { machine_ = &machine; }

  void open_display(const Display& display) override { window_.open_display(display); }
  void close_display() override { window_.close_display(); }
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override;
  void wait_begins() override;
  void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) override;
  void wait_tick() override;
  void beep() override { window_.beep(); }
  void pause(std::chrono::microseconds length) override { window_.pause(length); }
  [[noreturn]] void exit_process(int status) override { window_.exit_process(status); }
  void report(std::string_view line) override { window_.report(line); }

 private:
  [[noreturn]] void went_astray(const std::string& what);
  [[noreturn]] void recording_over();

  SdlHost& window_;
  headless::ScriptFeed feed_;
  Machine* machine_ = nullptr;
  std::uint64_t clock_ = 0;
};

// The exit status of a replay that went astray.
inline constexpr int astray_status = 3;

}  // namespace platform::sdl
