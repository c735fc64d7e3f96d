#include "recording/playback.h"

#include <cstdlib>

#include "platform/machine.h"
#include "platform/timing.h"

namespace recording {

Playback::Playback(platform::Host& inner, std::deque<ScriptEvent> events)
    : inner_(inner), feed_(make_feed(std::move(events))) {}

void Playback::went_astray(const std::string& what) {
  inner_.report(what);
  inner_.exit_process(astray_status);
  std::abort();  // a host's end never returns
}

void Playback::recording_over() {
  // The last screen stays until the viewer ends the replay.
  for (;;) inner_.pause(std::chrono::hours(1));
}

// The real time of `ticks` ticks of the PC clock: a replay's pace.
void Playback::pass_ticks(std::uint64_t ticks) {
  inner_.pause(
      std::chrono::duration_cast<std::chrono::microseconds>(platform::start_of_tick(ticks)));
  clock_ += ticks;
}

std::uint32_t Playback::centiseconds_of_day() {
  const Cue cue = cue_for_clock(feed_, {});
  switch (cue.kind) {
    case CueKind::clock: return static_cast<std::uint32_t>(cue.event.ticks);
    case CueKind::ended: recording_over();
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
  const Cue cue = cue_for_block(feed_, deadline.has_value(),
                                [this] { return screen_digest(machine_->display); }, {});
  switch (cue.kind) {
    case CueKind::key: platform::deliver_press(machine_->keyboard, cue.event.press); return;
    case CueKind::ticks: pass_ticks(cue.event.ticks); return;
    case CueKind::run_out:
      if (deadline && *deadline > clock_) pass_ticks(*deadline - clock_);
      return;
    case CueKind::mismatch: went_astray(cue.what);
    default: recording_over();
  }
}

void Playback::file_opened(std::string_view name, int error) {
  const Cue cue = cue_for_file(feed_, name, [&] { return file_digest(name, error); }, {});
  if (cue.kind == CueKind::mismatch) went_astray(cue.what);
  inner_.file_opened(name, error);
}

void Playback::exit_process(int status) {
  inner_.exit_process(status);
  std::abort();  // a host's end never returns
}

void Playback::wait_tick() {
  inner_.wait_tick();
  ++clock_;
}

}  // namespace recording
