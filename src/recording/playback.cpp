#include "recording/playback.h"

#include <algorithm>
#include <cstdlib>

#include "platform/machine.h"
#include "platform/timing.h"

namespace recording {

namespace {

// How long a pacing pause sleeps at a time: the viewer's keys wait no longer.
constexpr auto slice = std::chrono::milliseconds(20);

int waits_in(const std::deque<ScriptEvent>& events) {
  return static_cast<int>(std::count_if(events.begin(), events.end(), [](const ScriptEvent& e) {
    return e.kind == EventKind::screen;
  }));
}

}  // namespace

std::string viewer_text(const ViewerStatus& status) {
  std::string text = "turn " + std::to_string(status.turn) + " of " + std::to_string(status.turns);
  text += status.speed == 0 ? ", fastest" : ", " + std::to_string(status.speed) + "x";
  if (status.paused) text += ", paused";
  return text;
}

Playback::Playback(platform::Host& inner, std::deque<ScriptEvent> events)
    : inner_(inner),
      events_(std::move(events)),
      feed_(make_feed(events_)),
      turns_(waits_in(events_)) {}

void Playback::toggle_pause() {
  const std::lock_guard guard(viewer_lock_);
  paused_ = !paused_;
}

void Playback::faster() {
  const std::lock_guard guard(viewer_lock_);
  speed_index_ = std::min(speed_index_ + 1, replay_speeds.size() - 1);
}

void Playback::slower() {
  const std::lock_guard guard(viewer_lock_);
  if (speed_index_ > 0) --speed_index_;
}

void Playback::seek(int turn) {
  const std::lock_guard guard(viewer_lock_);
  seek_to_ = std::clamp(turn, 0, turns_);
}

void Playback::next_turn() {
  const std::lock_guard guard(viewer_lock_);
  if (turn_ >= turns_) return;
  seek_to_ = std::max(seek_to_, turn_) + 1;
}

void Playback::previous_turn() {
  const std::lock_guard guard(viewer_lock_);
  const int now = seek_to_ != 0 ? seek_to_ : turn_;
  if (now <= 1) return;
  seek_to_ = now - 1;
  if (seek_to_ < turn_) restart_ = true;
}

ViewerStatus Playback::status() {
  const std::lock_guard guard(viewer_lock_);
  return ViewerStatus{turn_, turns_, replay_speeds[speed_index_], paused_, over_};
}

void Playback::take_over() {
  const std::lock_guard guard(viewer_lock_);
  take_over_ = true;
}

void Playback::play_then_hand_over() {
  hand_over_at_end_ = true;
  speed_index_ = replay_speeds.size() - 1;
}

bool Playback::played_out() const {
  return std::all_of(feed_.events.begin(), feed_.events.end(),
                     [](const ScriptEvent& e) { return e.kind == EventKind::snap; });
}

std::deque<ScriptEvent> Playback::played() const {
  const auto count = static_cast<std::ptrdiff_t>(events_.size() - feed_.events.size() - dropped_);
  return {events_.begin(), events_.begin() + count};
}

bool Playback::taking_over() {
  {
    const std::lock_guard guard(viewer_lock_);
    if (!take_over_) return false;
  }
  dropped_ = feed_.events.size();
  feed_.events.clear();
  handed_over_ = true;
  return true;
}

void Playback::restart(platform::Machine& machine) {
  feed_ = make_feed(events_);
  clock_ = 0;
  {
    const std::lock_guard guard(viewer_lock_);
    turn_ = 0;
    restart_ = false;
    over_ = false;
  }
  reset_machine(machine);
}

void reset_machine(platform::Machine& machine) {
  // The display as a new machine has it: every byte zero.
  for (std::uint8_t& b : machine.display.framebuffer.bytes) platform::store_byte(b, 0);
  for (std::uint8_t& b : machine.display.palette.components) platform::store_byte(b, 0);
  machine.display.write_index = 0;
  machine.display.component = 0;
  machine.display.graphics_mode = false;
  machine.console = platform::TextConsole{};
  {
    const std::lock_guard guard(machine.keyboard.lock);
    machine.keyboard.queue = platform::KeyQueue{};
  }
  machine.rng = platform::Rng{};
}

// Sleeps `length` of the recording's time at the viewer's speed, in slices,
// held while paused; throws Restart when the viewer went back a turn.
void Playback::pace(std::chrono::microseconds length) {
  std::unique_lock lock(viewer_lock_);
  for (;;) {
    if (restart_) throw Restart{};
    if (take_over_) return;
    if (paused_ && seek_to_ == 0) {
      // Through the host, so that a host of one thread (the page) takes
      // the viewer's keys meanwhile.
      lock.unlock();
      inner_.pause(slice);
      lock.lock();
      continue;
    }
    const int speed = seek_to_ != 0 ? 0 : replay_speeds[speed_index_];
    if (speed == 0 || length.count() <= 0) return;
    const auto real = std::min<std::chrono::microseconds>(length / speed, slice);
    lock.unlock();
    inner_.pause(real);
    lock.lock();
    length -= std::max<std::chrono::microseconds>(real * speed, std::chrono::microseconds(1));
  }
}

void Playback::went_astray(const std::string& what) {
  if (astray_) astray_(what);
  inner_.report(what);
  inner_.exit_process(astray_status);
  std::abort();  // a host's end never returns
}

void Playback::recording_over() {
  // The last screen stays until the viewer ends the replay, goes back or
  // takes over.
  for (;;) {
    if (taking_over()) return;
    {
      const std::lock_guard guard(viewer_lock_);
      over_ = true;
      if (restart_) throw Restart{};
      seek_to_ = 0;
    }
    inner_.pause(std::chrono::milliseconds(100));
  }
}

// The real time of `ticks` ticks of the PC clock: a replay's pace.
void Playback::pass_ticks(std::uint64_t ticks) {
  pace(std::chrono::duration_cast<std::chrono::microseconds>(platform::start_of_tick(ticks)));
  clock_ += ticks;
}

std::uint32_t Playback::centiseconds_of_day() {
  const Cue cue = cue_for_clock(feed_, {});
  switch (cue.kind) {
    case CueKind::clock: return static_cast<std::uint32_t>(cue.event.ticks);
    case CueKind::ended: recording_over(); return 0;  // taken over: the recorder reads it
    case CueKind::mismatch: went_astray(cue.what);
    default: return inner_.centiseconds_of_day();
  }
}

void Playback::wait_begins() {
  for (const ScriptEvent& key : take_ahead(feed_)) {
    platform::deliver_press(machine_->keyboard, key.press);
  }
}

void Playback::wait_event(std::uint32_t, std::optional<std::uint64_t> deadline) {
  // A turn is a wait for a key as the recording has it, one screen event:
  // a wait that passes its ticks first is entered again for its key.
  int screens = 0;
  for (const ScriptEvent& e : feed_.events) {
    if (e.kind == EventKind::screen) {
      ++screens;
    } else if (e.kind != EventKind::snap) {
      break;
    }
  }
  {
    const std::lock_guard guard(viewer_lock_);
    turn_ += screens;
    if (seek_to_ != 0 && turn_ >= seek_to_) seek_to_ = 0;
  }
  pace(std::chrono::microseconds(0));  // held here while paused
  if (taking_over()) return;
  // A wait of the game's, though no time may pass: the host's moment to
  // show or say the screen (the window's narration), as its own waits are.
  inner_.pause(std::chrono::microseconds(0));
  if (hand_over_at_end_ &&
      std::all_of(feed_.events.begin(), feed_.events.end(), [](const ScriptEvent& e) {
        return e.kind == EventKind::screen || e.kind == EventKind::snap;
      })) {
    // The wait where the recording stops: its screen checked, the
    // controls go to the player here.
    screen_at_hand_over_ = !played_out();
    const Cue cue =
        cue_for_block(feed_, false, [this] { return screen_digest(machine_->display); }, {});
    if (cue.kind == CueKind::mismatch) went_astray(cue.what);
    handed_over_ = true;
    return;
  }
  const Cue cue = cue_for_block(feed_, deadline.has_value(),
                                [this] { return screen_digest(machine_->display); }, {});
  switch (cue.kind) {
    case CueKind::key: platform::deliver_press(machine_->keyboard, cue.event.press); return;
    case CueKind::ticks: pass_ticks(cue.event.ticks); return;
    case CueKind::run_out:
      if (deadline && *deadline > clock_) pass_ticks(*deadline - clock_);
      return;
    case CueKind::mismatch: went_astray(cue.what);
    default: recording_over(); return;
  }
}

void Playback::file_opened(std::string_view name, int error) {
  const Cue cue = cue_for_file(feed_, name,
                               [&] { return file_digest(name, machine_->pack_folder, error); }, {});
  if (cue.kind == CueKind::mismatch) went_astray(cue.what);
  inner_.file_opened(name, error);
}

void Playback::exit_process(int status) {
  inner_.exit_process(status);
  std::abort();  // a host's end never returns
}

void Playback::wait_tick() { pass_ticks(1); }

}  // namespace recording
