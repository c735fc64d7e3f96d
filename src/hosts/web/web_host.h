#pragma once
// The page's host: the PC clock from the page's monotonic clock, waits that
// give the page back to the browser until a key press or a deadline, the
// beep through the page's audio, and the end of the program shown on the
// page. Everything runs on the page's one thread: a wait suspends the game
// and the browser resumes it.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/narration.h"
#include "hosts/web/ending.h"
#include "platform/host.h"
#include "platform/keys.h"

namespace hosts::web {

class WebHost final : public platform::Host {
 public:
  WebHost();

  // The keyboard whose presses the waits watch; before the game starts.
  void bind(platform::Keyboard& keys) { keys_ = &keys; }

  // Keeps what the console's narration says as the game goes, at each wait
  // and before its text is wiped, until the page's live region takes it.
  void narrate(const platform::TextConsole& console) { narrated_ = &console; }
  // The lines not yet taken; with `whole`, the whole screen again after them.
  std::vector<std::string> take_news(bool whole);
  void text_replaced() override { keep_news(); }
  void kept_game_replaying(bool replaying) override { game::mute_narration(narration_, replaying); }
  void kept_game_goes_on(std::string_view began, int stage) override {
    game::narrate_going_on(narration_, began, stage);
  }

  void open_display(const platform::Display& display) override;
  void close_display() override;
  std::uint64_t ticks() override;
  std::uint32_t centiseconds_of_day() override;
  void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) override;
  void wait_tick() override;
  void beep() override;
  void file_wanted(std::string_view name) override;
  void pause(std::chrono::microseconds length) override;
  [[noreturn]] void exit_process(int status) override;
  void trace(std::string_view line) override;
  void report(std::string_view line) override;

 private:
  double ms_of_tick(std::uint64_t tick) const;
  void keep_news();

  double start_ms_;
  // Where the pacing pauses have brought the game's time: pauses add up
  // against the clock, so that short ones keep their length in sum however
  // coarse the browser's timers are.
  double paced_until_ms_ = 0;
  platform::Keyboard* keys_ = nullptr;
  EndingWatch ending_;  // how the game goes, for the end message
  const platform::TextConsole* narrated_ = nullptr;
  game::NarrationLog narration_;
  std::vector<std::string> news_;  // said, not yet taken by the page
};

// The screen through its palette as the page's canvas takes it: 320×200
// pixels of red, green, blue and alpha bytes.
struct PageFrame {
  std::array<std::uint32_t, 64000> pixels{};
  bool have_frame = false;
};

// Reads the screen through its palette into `frame`; false when not a pixel
// has changed since last time.
bool refresh_page_frame(PageFrame& frame, const platform::Display& display);

}  // namespace hosts::web
