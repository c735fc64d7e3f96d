#include "recording/recorder.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <cstdlib>

#include "platform/durable_file.h"
#include "platform/machine.h"
#include "recording/cues.h"
#include "recording/heading.h"
#include "recording/script.h"

namespace recording {

std::string event_line(const ScriptEvent& e) {
  switch (e.kind) {
    case EventKind::key: return "key " + platform::name_of_press(e.press);
    case EventKind::ahead: return "ahead " + platform::name_of_press(e.press);
    case EventKind::ticks: return "ticks " + std::to_string(e.ticks);
    case EventKind::clock: return "clock " + clock_text(static_cast<std::uint32_t>(e.ticks));
    case EventKind::timeout: return "timeout";
    case EventKind::screen: return "screen " + digest_text(e.ticks);
    case EventKind::file:
      return "file " + (e.missing ? std::string("missing") : digest_text(e.ticks)) + " " + e.name;
    case EventKind::snap: return "snap " + e.name;
  }
  return {};
}

Recorder::Recorder(platform::Host& inner, std::FILE* file, const std::string& heading)
    : inner_(inner), file_(file) {
  begin(nullptr, heading);
}

namespace {

std::string heading_lines(const std::string& heading, const std::string& after) {
  return "# " + heading +
         "\n# voldram-replay --script FILE plays it again; voldram --replay FILE shows it.\n"
         "format " +
         std::to_string(recording_format) + " Voldram " VOLDRAM_VERSION "\n" + after;
}

bool opens_battle(const ScriptEvent& e) {
  return e.kind == EventKind::file && stage_of_picture(e.name) > 0;
}

}  // namespace

void Recorder::begin(std::function<std::FILE*()> open, const std::string& heading) {
  pending_.clear();
  broken_ = false;
  screen_written_ = false;
  clock_ = 0;
  keyed_ = false;
  made_ = false;
  progress_ = false;
  if (open) {
    open_ = std::move(open);
    pending_ = heading_lines(heading, picture_lines_);
    return;
  }
  open_ = nullptr;
  write(heading_lines(heading, picture_lines_));
}

void Recorder::go_on(std::FILE* file, std::uint64_t clock, bool screen_written) {
  file_ = file;
  open_ = nullptr;
  pending_.clear();
  broken_ = false;
  clock_ = clock;
  screen_written_ = screen_written;
  keyed_ = false;
  // A game gone on with is the player's whatever it holds: never removed.
  made_ = false;
  progress_ = true;
}

void Recorder::drop() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  open_ = nullptr;
  pending_.clear();
  made_ = false;
}

void Recorder::forget_empty_game() {
  if (!empty_game()) return;
  drop();
  if (forget_) forget_();
}

void Recorder::write_events(const std::deque<ScriptEvent>& events) {
  screen_written_ = false;
  for (const ScriptEvent& e : events) {
    if (e.kind == EventKind::snap) continue;
    if (opens_battle(e)) progress_ = true;
    write(event_line(e));
    // Ending in the screen of a wait (or the ticks it passed before its
    // key), the events leave the game in that wait.
    screen_written_ = e.kind == EventKind::screen || e.kind == EventKind::ticks;
  }
}

void Recorder::fail() {
  const int reason = errno;
  // The game goes on unrecorded rather than stopping the player, who is
  // told once. An empty game's file goes: a file cut short before the
  // game's first battle holds nothing to go on with, and would read as damaged.
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (empty_game() && forget_) forget_();
  made_ = false;
  open_ = nullptr;
  pending_.clear();
  broken_ = true;
  std::string said = failure_line_;
  if (reason != 0) said += " (" + std::generic_category().message(reason) + ")";
  {
    const std::lock_guard guard(failure_lock_);
    failure_said_ = said;
  }
  failed_ = true;
  inner_.report(said);
}

std::string Recorder::failure_said() const {
  const std::lock_guard guard(failure_lock_);
  return failure_said_;
}

// `line` is one line, or several ending in a new line.
void Recorder::write(const std::string& line) {
  const std::string text = line.ends_with('\n') ? line : line + '\n';
  if (open_) {
    pending_ += text;
    return;
  }
  if (!file_) return;
  if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0) fail();
}

void Recorder::hold(const platform::KeyPress& press) {
  {
    const std::lock_guard guard(inbox_.lock);
    held_.push_back(press);
    ++inbox_.presses;
  }
  inbox_.arrived.notify_all();
}

void Recorder::interrupt() {
  {
    const std::lock_guard guard(inbox_.lock);
    interrupted_ = true;
    ++inbox_.presses;
  }
  inbox_.arrived.notify_all();
}

std::optional<platform::KeyPress> Recorder::take_held(std::uint32_t* seen, bool* interrupted) {
  const std::lock_guard guard(inbox_.lock);
  if (interrupted) {
    *interrupted = interrupted_;
    interrupted_ = false;
  }
  if (seen) *seen = inbox_.presses;
  if (held_.empty()) return std::nullopt;
  const platform::KeyPress press = held_.front();
  held_.pop_front();
  return press;
}

void Recorder::deliver(const platform::KeyPress& press, std::string_view verb) {
  if (open_) {
    // The player's first key: now the game is worth a file.
    file_ = open_();
    open_ = nullptr;
    made_ = file_ != nullptr;
    if (!file_) {
      fail();
    } else {
      write(pending_);
    }
    pending_.clear();
  }
  write(std::string(verb) + " " + platform::name_of_press(press));
  keyed_ = true;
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
  if (!screen_written_) write("screen " + digest_text(screen_digest(machine_->display)));
  screen_written_ = false;
  // On the disk before the game waits: a crash or a power cut from here on
  // loses no more than the keys of this wait.
  if (file_ && !platform::make_durable(file_)) fail();
  // The wait runs on the inner host's clock; the game's moves only as
  // written here.
  const std::uint64_t begun = inner_.ticks();
  std::optional<std::uint64_t> until;
  if (deadline) until = begun + (*deadline > clock_ ? *deadline - clock_ : 0);
  std::optional<platform::KeyPress> press;
  for (;;) {
    std::uint32_t seen = 0;
    bool interrupted = false;
    press = take_held(&seen, &interrupted);
    if (press) break;
    if (interrupted) return;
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
  if (stage_of_picture(name) > 0) progress_ = true;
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
