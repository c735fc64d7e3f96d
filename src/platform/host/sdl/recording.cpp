/*
 * Puts a recorder or a player of recordings between the game and the window. Recorder holds key
 * presses under a lock until the game waits, then writes each as a script line and delivers it,
 * along with lines for clock readings, screens and elapsed ticks. Playback takes its cues from
 * such a script and gives the game the same presses and times, stopping at the first mismatch.
 * Each advances its own clock_ in its waits.
 */
#include "platform/host/sdl/recording.h"

#include <array>
#include <ctime>
#include <fstream>
#include <thread>

#include "platform/host/sdl/system.h"
#include "platform/machine.h"
#include "platform/timing.h"

namespace platform::sdl {

namespace {

using headless::Cue;
using headless::CueKind;
using headless::digest_text;
using headless::screen_digest;
using headless::ScriptEvent;

std::string made_at() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = local_time(now);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
  return text.data();
}

// The real time of `ticks` ticks of the PC clock, slept: a replay's pace.
void sleep_ticks(std::uint64_t ticks) { std::this_thread::sleep_for(start_of_tick(ticks)); }

}  // namespace

std::optional<Recording> open_recording(const std::string& record, const std::string& replay) {
  Recording r;
  // Tested before either file is touched, since opening a recording for writing empties it.
  if (!record.empty() && !replay.empty()) {
    std::fprintf(stderr, "voldram: --record and --replay do not go together\n");
    return std::nullopt;
  }
  if (!replay.empty()) {
    std::ifstream in(replay);
    if (!in) {
      std::fprintf(stderr, "voldram: cannot read the recording %s\n", replay.c_str());
      return std::nullopt;
    }
    headless::ScriptError error;
    r.replay = headless::parse_script(in, error);
    if (!r.replay) {
      std::fprintf(stderr, "voldram: %s: line %d: %s: %s\n", replay.c_str(), error.line_number,
                   error.line.c_str(), error.what.c_str());
      return std::nullopt;
    }
  }
  if (!record.empty()) {
    r.record = std::fopen(record.c_str(), "w");
    if (!r.record) {
      std::fprintf(stderr, "voldram: cannot write the recording %s\n", record.c_str());
      return std::nullopt;
    }
  }
  return r;
}

// Both heading lines start with #, so parse_script skips them.
Recorder::Recorder(SdlHost& window, std::FILE* file) : window_(window), file_(file) {
  write("# Voldram " VOLDRAM_VERSION " recording, made " + made_at());
  write("# voldram-replay --script FILE plays it again; voldram --replay FILE shows it.");
}

void Recorder::write(const std::string& line) {
  if (!file_) return;
  // Flushing after each line keeps what was written so far in the file if the program ends
  // abruptly.
  if (std::fputs((line + '\n').c_str(), file_) < 0 || std::fflush(file_) != 0) {
    // The game goes on unrecorded rather than stopping the player.
    std::fprintf(stderr, "voldram: cannot write the recording any further\n");
    std::fclose(file_);
    // With file_ null, later calls to write return at once and the file is not closed twice here.
    file_ = nullptr;
  }
}

void Recorder::hold(const KeyPress& press) {
  {
    const std::lock_guard guard(lock_);
    held_.push_back(press);
  }
  // Notified after the lock is released, so the woken game thread need not wait for it.
  arrived_.notify_all();
}

void Recorder::deliver(const KeyPress& press, std::string_view verb) {
  write(std::string(verb) + " " + name_of_press(press));
  deliver_press(machine_->keyboard, press);
}

// The value written is the very one returned; a second reading of the window's clock could differ
// from it.
std::uint32_t Recorder::centiseconds_of_day() {
  const std::uint32_t now = window_.centiseconds_of_day();
  write("clock " + headless::clock_text(now));
  return now;
}

void Recorder::wait_begins() {
  std::deque<KeyPress> ahead;
  {
    const std::lock_guard guard(lock_);
    // Swapping empties held_ in one step, so the lock is not kept while lines are written. Two
    // presses made while the game was busy become two ahead lines, and neither ends the wait that
    // follows.
    ahead.swap(held_);
  }
  for (const KeyPress& press : ahead) deliver(press, "ahead");
}

void Recorder::wait_event(std::uint32_t, std::optional<std::uint64_t> deadline) {
  write("screen " + digest_text(screen_digest(machine_->display)));
  const auto begun = std::chrono::steady_clock::now();
  std::unique_lock held(lock_);
  const auto any = [this] { return !held_.empty(); };
  if (deadline) {
    // With clock_ at 100 and a deadline of 118, 18 ticks are left, just under a second; a deadline
    // already passed leaves 0 rather than a wrapped difference.
    const std::uint64_t left = *deadline > clock_ ? *deadline - clock_ : 0;
    const auto until = begun + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   start_of_tick(left));
    if (!arrived_.wait_until(held, until, any)) {
      held.unlock();
      // The larger value is kept so that a deadline already behind clock_ does not turn it back.
      clock_ = std::max(clock_, *deadline);
      write("timeout");
      return;
    }
  } else {
    arrived_.wait(held, any);
  }
  // The lock is still held here and held_ is not empty. One press is taken for each wait; the
  // others stay queued.
  const KeyPress press = held_.front();
  held_.pop_front();
  held.unlock();
  // A limited wait ended by a key keeps the clock where it was: only waits
  // with no limit pass their ticks on.
  if (!deadline) {
    // The ticks line comes before the key line, so the script has the time pass before the press
    // arrives. A wait shorter than a tick writes no ticks line.
    if (const std::uint64_t passed = ticks_in(std::chrono::steady_clock::now() - begun)) {
      clock_ += passed;
      write("ticks " + std::to_string(passed));
    }
  }
  deliver(press, "key");
}

void Recorder::wait_tick() {
  window_.wait_tick();
  ++clock_;
}

void Recorder::exit_process(int status) {
  write("# exit " + std::to_string(status));
  window_.exit_process(status);
}

// The # mark makes parse_script skip these lines, so they do not affect a replay.
void Recorder::trace(std::string_view line) {
  // The game's own account, as comments: what a reader of the recording
  // sees happen.
  write(line.starts_with("# ") ? std::string(line) : "# " + std::string(line));
}

void Recorder::report(std::string_view line) {
  write("# report " + std::string(line));
  window_.report(line);
}

Playback::Playback(SdlHost& window, std::deque<ScriptEvent> events)
    : window_(window), feed_(headless::make_feed(std::move(events))) {}

// Does not return, which the switches below rely on: their cases that call it have no break.
void Playback::went_astray(const std::string& what) {
  std::fprintf(stderr, "voldram: %s\n", what.c_str());
  std::fflush(stderr);
  window_.exit_process(astray_status);
}

void Playback::recording_over() {
  // The last screen stays until the viewer ends the replay.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

std::uint32_t Playback::centiseconds_of_day() {
  const Cue cue = headless::cue_for_clock(feed_, {});
  switch (cue.kind) {
    // For a clock event the ticks field holds hundredths of a second since midnight.
    case CueKind::clock: return static_cast<std::uint32_t>(cue.event.ticks);
    case CueKind::ended: recording_over();
    case CueKind::mismatch: went_astray(cue.what);
    default: return window_.centiseconds_of_day();
  }
}

// Delivered before the game reads the press count for its wait, so these keys do not end it.
void Playback::wait_begins() {
  for (const ScriptEvent& key : headless::take_ahead(feed_)) {
    deliver_press(machine_->keyboard, key.press);
  }
}

void Playback::wait_event(std::uint32_t, std::optional<std::uint64_t> deadline) {
  // The digest goes in as a function, so the screen is digested only if the cue needs it.
  const Cue cue = headless::cue_for_block(feed_, deadline.has_value(),
                                          [this] { return screen_digest(machine_->display); }, {});
  switch (cue.kind) {
    case CueKind::key: deliver_press(machine_->keyboard, cue.event.press); return;
    // Returns with no key pressed; the game tests its condition and may wait again, which takes
    // the next cue.
    case CueKind::ticks:
      sleep_ticks(cue.event.ticks);
      clock_ += cue.event.ticks;
      return;
    case CueKind::run_out:
      // A deadline already reached needs no sleep and leaves clock_ alone.
      if (deadline && *deadline > clock_) {
        sleep_ticks(*deadline - clock_);
        clock_ = *deadline;
      }
      return;
    case CueKind::mismatch: went_astray(cue.what);
    default: recording_over();
  }
}

// Counts a tick just as Recorder::wait_tick does, with no script line on either side, so both
// clocks advance alike.
void Playback::wait_tick() {
  window_.wait_tick();
  ++clock_;
}

}  // namespace platform::sdl
