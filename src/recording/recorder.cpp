#include "recording/recorder.h"

#include <algorithm>

#include <cstdlib>

#include "platform/machine.h"
#include "recording/cues.h"
#include "recording/script.h"

namespace recording {

Recorder::Recorder(platform::Host& inner, std::FILE* file, const std::string& heading)
    : inner_(inner), file_(file) {
  write("# " + heading);
  write("# voldram-replay --script FILE plays it again; voldram --replay FILE shows it.");
  write("format " + std::to_string(recording_format) + " Voldram " VOLDRAM_VERSION);
}

void Recorder::write(const std::string& line) {
  if (!file_) return;
  if (std::fputs((line + '\n').c_str(), file_) < 0 || std::fflush(file_) != 0) {
    // The game goes on unrecorded rather than stopping the player.
    inner_.report("cannot write the recording any further");
    std::fclose(file_);
    file_ = nullptr;
  }
}

void Recorder::hold(const platform::KeyPress& press) {
  {
    const std::lock_guard guard(inbox_.lock);
    held_.push_back(press);
    ++inbox_.presses;
  }
  inbox_.arrived.notify_all();
}

std::optional<platform::KeyPress> Recorder::take_held(std::uint32_t* seen) {
  const std::lock_guard guard(inbox_.lock);
  if (seen) *seen = inbox_.presses;
  if (held_.empty()) return std::nullopt;
  const platform::KeyPress press = held_.front();
  held_.pop_front();
  return press;
}

void Recorder::deliver(const platform::KeyPress& press, std::string_view verb) {
  write(std::string(verb) + " " + platform::name_of_press(press));
  platform::deliver_press(machine_->keyboard, press);
}

std::uint32_t Recorder::centiseconds_of_day() {
  const std::uint32_t now = inner_.centiseconds_of_day();
  write("clock " + clock_text(now));
  return now;
}

void Recorder::wait_begins() {
  while (const auto press = take_held()) deliver(*press, "ahead");
}

void Recorder::wait_event(std::uint32_t, std::optional<std::uint64_t> deadline) {
  write("screen " + digest_text(screen_digest(machine_->display)));
  // The wait runs on the inner host's clock; the game's moves only as
  // written here.
  const std::uint64_t begun = inner_.ticks();
  std::optional<std::uint64_t> until;
  if (deadline) until = begun + (*deadline > clock_ ? *deadline - clock_ : 0);
  std::optional<platform::KeyPress> press;
  for (;;) {
    std::uint32_t seen = 0;
    press = take_held(&seen);
    if (press) break;
    if (until && inner_.ticks() >= *until) {
      clock_ = std::max(clock_, *deadline);
      write("timeout");
      return;
    }
    inner_.wait_event(seen, until);
  }
  // A limited wait ended by a key keeps the clock where it was: only waits
  // with no limit pass their ticks on.
  if (!deadline) {
    if (const std::uint64_t passed = inner_.ticks() - begun) {
      clock_ += passed;
      write("ticks " + std::to_string(passed));
    }
  }
  deliver(*press, "key");
}

void Recorder::file_opened(std::string_view name, int error) {
  const std::optional<std::uint64_t> digest = file_digest(name, machine_->pack_folder, error);
  write("file " + (digest ? digest_text(*digest) : std::string("missing")) + " " +
        std::string(name));
  inner_.file_opened(name, error);
}

void Recorder::wait_tick() {
  inner_.wait_tick();
  ++clock_;
}

void Recorder::exit_process(int status) {
  write("# exit " + std::to_string(status));
  inner_.exit_process(status);
  std::abort();  // a host's end never returns
}

void Recorder::trace(std::string_view line) {
  // The game's own account, as comments: what a reader of the recording
  // sees happen.
  write(line.starts_with("# ") ? std::string(line) : "# " + std::string(line));
  inner_.trace(line);
}

void Recorder::report(std::string_view line) {
  write("# report " + std::string(line));
  inner_.report(line);
}

}  // namespace recording
