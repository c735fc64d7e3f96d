#pragma once
// A recording played back on any host: its keys, its clock and its waits,
// at the pace they were played (the inner host's pauses: a host without a
// display plays it at once). Where the game asks for another event than the
// recording's next, one line goes to the inner host's report and the program
// ends with `astray_status`; at the end of a recording cut short the host
// keeps its last screen.

#include <cstdint>
#include <deque>
#include <string>

#include "platform/host.h"
#include "recording/cues.h"

namespace platform {
struct Machine;
}

namespace recording {

// The exit status of a replay that went astray.
inline constexpr int astray_status = 3;

class Playback final : public platform::Host {
 public:
  Playback(platform::Host& inner, std::deque<ScriptEvent> events);

  void bind(platform::Machine& machine) { machine_ = &machine; }

  void open_display(const platform::Display& display) override { inner_.open_display(display); }
  void close_display() override { inner_.close_display(); }
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override;
  void wait_begins() override;
  void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) override;
  void wait_tick() override;
  void beep() override { inner_.beep(); }
  void pause(std::chrono::microseconds length) override { inner_.pause(length); }
  void file_opened(std::string_view name, int error) override;
  [[noreturn]] void exit_process(int status) override;
  void report(std::string_view line) override { inner_.report(line); }

 private:
  void pass_ticks(std::uint64_t ticks);
  [[noreturn]] void went_astray(const std::string& what);
  [[noreturn]] void recording_over();

  platform::Host& inner_;
  ScriptFeed feed_;
  platform::Machine* machine_ = nullptr;
  std::uint64_t clock_ = 0;
};

}  // namespace recording
