#pragma once
// The window host's side of the game thread: the PC clock from a monotonic
// clock, waits that sleep until a key press or a tick, the beep, and the
// requests to the window's thread (show, close, end the process).

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "game/narration.h"
#include "hosts/sdl/beep.h"
#include "platform/host.h"
#include "platform/keys.h"

namespace hosts::sdl {

// What the game thread asks of the window's thread; the event's code.
enum class WindowRequest : Sint32 { show, close, exit, note };

// Shared by the two threads for calls into SDL from the game thread, which
// stop once the window's thread has begun to shut SDL down.
struct SdlGate {
  std::mutex lock;
  bool closed = false;
  Uint32 request_event = 0;  // a registered user event; 0 where there is no window
  int exit_status = 0;       // for WindowRequest::exit
  std::string last_report;   // the last line given to Host::report: after a fatal error, its own
  std::string note;          // for WindowRequest::note: a few seconds over the picture
};

// The report of a picture the game cannot find; the name stands before it.
inline constexpr std::string_view picture_not_found = ": File Not Found";

class SdlHost final : public platform::Host {
 public:
  SdlHost(SdlGate& gate, Beeper& beeper);

  // The keyboard whose presses the waits watch; before the game starts.
  void bind(platform::Keyboard& keys) { keys_ = &keys; }

  // Writes the console's narration to standard output as the game waits:
  // what is new since the last wait, a line at a time.
  void narrate(const platform::TextConsole& console) { narrated_ = &console; }
  // Before the game starts: a note the window holds over the picture, said
  // after the first screen.
  void narrate_note(std::string line) { game::narrate_note(narration_, std::move(line)); }

  // Where the pictures are looked for, in words ("/home/anna/voldram/pictures"):
  // a picture not found is named with it over the picture and in the
  // narration. Before the game starts.
  void look_for_pictures_in(std::string folders) { picture_folders_ = std::move(folders); }

  // Any thread (the window's F2): the narration says the whole screen again,
  // at once if the game is waiting.
  void repeat_narration();

  void open_display(const platform::Display& display) override;
  void close_display() override;
  std::uint64_t ticks() override;
  std::uint32_t centiseconds_of_day() override;
  void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) override;
  void wait_tick() override;
  void beep() override;
  void pause(std::chrono::microseconds length) override;
  [[noreturn]] void exit_process(int status) override;
  void report(std::string_view line) override;
  void text_replaced() override { say_news(); }
  void kept_game_replaying(bool replaying) override { game::mute_narration(narration_, replaying); }
  void kept_game_goes_on(std::string_view began, int stage) override {
    game::narrate_going_on(narration_, began, stage);
  }

 private:
  std::chrono::steady_clock::time_point time_of_tick(std::uint64_t tick) const;
  bool request(WindowRequest what, int status = 0);

  std::chrono::steady_clock::time_point start_;
  SdlGate& gate_;
  Beeper& beeper_;
  platform::Keyboard* keys_ = nullptr;
  const platform::TextConsole* narrated_ = nullptr;
  game::NarrationLog narration_;
  std::atomic<bool> repeat_asked_{false};
  std::string picture_folders_;

  void say_news();
};

}  // namespace hosts::sdl
