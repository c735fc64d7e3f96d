#include "hosts/sdl/sdl_host.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "hosts/sdl/system.h"
#include "platform/timing.h"

namespace hosts::sdl {

// The platform's records and services, which this host serves.
using namespace platform;

using std::chrono::nanoseconds;

SdlHost::SdlHost(SdlGate& gate, Beeper& beeper)
    : start_(std::chrono::steady_clock::now()), gate_(gate), beeper_(beeper) {}

std::chrono::steady_clock::time_point SdlHost::time_of_tick(std::uint64_t tick) const {
  return start_ +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(start_of_tick(tick));
}

bool SdlHost::request(WindowRequest what, int status) {
  const std::lock_guard guard(gate_.lock);
  if (gate_.closed || gate_.request_event == 0) return false;
  SDL_Event e{};
  e.type = gate_.request_event;
  e.user.code = static_cast<Sint32>(what);
  gate_.exit_status = status;
  while (SDL_PushEvent(&e) < 0) {
    // The queue is full: the window's thread is draining it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void SdlHost::open_display(const Display&) { request(WindowRequest::show); }

void SdlHost::close_display() { request(WindowRequest::close); }

std::uint64_t SdlHost::ticks() { return ticks_in(std::chrono::steady_clock::now() - start_); }

std::uint32_t SdlHost::centiseconds_of_day() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const std::tm local = local_time(seconds);
  const auto whole = std::chrono::system_clock::from_time_t(seconds);
  const auto fraction = std::chrono::duration_cast<nanoseconds>(now - whole);
  const std::int64_t day_seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  return centiseconds_at(std::chrono::seconds(day_seconds) + fraction);
}

void SdlHost::repeat_narration() {
  if (!narrated_ || !keys_) return;
  repeat_asked_ = true;
  // A wait may end early: the game's waits go round and say it.
  const std::lock_guard held(keys_->lock);
  keys_->arrived.notify_all();
}

// Called on the game's thread, which alone writes the console.
void SdlHost::say_news() {
  if (!narrated_) return;
  if (repeat_asked_.exchange(false)) game::repeat_screen(narration_);
  for (const std::string& line : game::narration_news(*narrated_, narration_)) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

void SdlHost::wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) {
  say_news();
  platform::Keyboard& k = *keys_;
  std::unique_lock held(k.lock);
  // F2 ends the wait early, so that the game's next wait says the screen.
  const auto pressed = [this, &k, seen_presses] {
    return k.presses != seen_presses || repeat_asked_.load();
  };
  if (deadline) {
    k.arrived.wait_until(held, time_of_tick(*deadline), pressed);
  } else {
    k.arrived.wait(held, pressed);
  }
}

// Some systems' sleeps drop sub-millisecond parts and may end a little early:
// the clock is read again until it has really moved.
void SdlHost::wait_tick() {
  const std::uint64_t next = ticks() + 1;
  while (ticks() < next) std::this_thread::sleep_until(time_of_tick(next));
}

void SdlHost::beep() {
  const std::lock_guard guard(gate_.lock);
  if (!gate_.closed) start_beep(beeper_);
}

void SdlHost::pause(std::chrono::microseconds length) {
  say_news();
  const auto end = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_until(end);
}

void SdlHost::report(std::string_view line) {
  std::fprintf(stderr, "voldram: %.*s\n", static_cast<int>(line.size()), line.data());
  {
    const std::lock_guard guard(gate_.lock);
    gate_.last_report = line;
  }
  // The screen says "File Not Found" alone: the player is told which file,
  // and where it was looked for.
  if (!line.ends_with(picture_not_found) || picture_folders_.empty()) return;
  const std::string missing = "picture " +
                              std::string(line.substr(0, line.size() - picture_not_found.size())) +
                              " not found in " + picture_folders_;
  // Said after the screen, as the game next waits for a key.
  if (narrated_) game::narrate_note(narration_, "P" + missing.substr(1) + ".");
  {
    const std::lock_guard guard(gate_.lock);
    gate_.note = missing;
  }
  request(WindowRequest::note);
}

void SdlHost::exit_process(int status) {
  if (!request(WindowRequest::exit, status)) {
    // No window's thread to ask, or it is already ending the process.
    if (gate_.request_event == 0) {
      end_process_now(status);
    }
  }
  // The window's thread ends the process; the game goes no further.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace hosts::sdl
