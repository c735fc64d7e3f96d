#include "hosts/headless/script_host.h"

#include <fstream>
#include <iostream>
#include <utility>

#include "game/narration.h"
#include "hosts/headless/snapshot.h"
#include "platform/machine.h"

namespace hosts::headless {

// The platform's records and services, which this host serves.
using namespace platform;

using recording::Cue;
using recording::CueKind;
using recording::ScriptEvent;

namespace {

constexpr std::uint64_t centiseconds_per_day = 8'640'000;

}  // namespace

ScriptHost::ScriptHost(std::deque<ScriptEvent> events, ScriptOptions options)
    : feed_(recording::make_feed(std::move(events))), options_(std::move(options)) {}

void ScriptHost::open_display(const platform::Display&) {}

void ScriptHost::close_display() {
  if (machine_) write_snap("final");
}

std::uint32_t ScriptHost::centiseconds_of_day() {
  const Cue cue =
      recording::cue_for_clock(feed_, [this](const std::string& name) { write_snap(name); });
  switch (cue.kind) {
    case CueKind::clock: return static_cast<std::uint32_t>(cue.event.ticks);
    case CueKind::ended: script_ended();
    case CueKind::mismatch: went_astray(cue.what);
    default: break;
  }
  // clock_ ticks of 65536 / 1193182 s, in whole hundredths.
  // 128 bits, so that no count of scripted ticks can overflow the product.
  const auto elapsed = static_cast<std::uint64_t>(static_cast<unsigned __int128>(clock_) *
                                                  platform::tick_divisor * 100 / platform::pit_hz);
  return static_cast<std::uint32_t>((options_.start_centiseconds + elapsed % centiseconds_per_day) %
                                    centiseconds_per_day);
}

void ScriptHost::wait_begins() {
  for (const ScriptEvent& key : recording::take_ahead(feed_)) {
    trace("ahead " + key.name);
    if (machine_) platform::deliver_press(machine_->keyboard, key.press);
  }
}

void ScriptHost::wait_event(std::uint32_t, std::optional<std::uint64_t> deadline) {
  keep_news();
  // A limited wait ends on a key only when a key is the next event; any
  // other event stays for a later block and the wait runs out.
  const auto digest = [this] { return machine_ ? recording::screen_digest(machine_->display) : 0; };
  const Cue cue = recording::cue_for_block(feed_, deadline.has_value(), digest,
                                           [this](const std::string& name) { write_snap(name); });
  switch (cue.kind) {
    case CueKind::key: deliver(cue.event); return;
    case CueKind::ticks:
      advance(cue.event.ticks);
      trace("ticks " + std::to_string(cue.event.ticks));
      return;
    case CueKind::run_out:
      if (deadline && clock_ < *deadline) advance(*deadline - clock_);
      return;
    case CueKind::mismatch: went_astray(cue.what);
    default: script_ended();
  }
}

void ScriptHost::file_opened(std::string_view name, int error) {
  const Cue cue = recording::cue_for_file(
      feed_, name,
      [&] { return recording::file_digest(name, machine_ ? machine_->pack_folder : "", error); },
      [this](const std::string& snap) { write_snap(snap); });
  if (cue.kind == CueKind::mismatch) went_astray(cue.what);
}

void ScriptHost::advance(std::uint64_t ticks) {
  clock_ += ticks;
  if (options_.tick_budget != 0 && clock_ > options_.tick_budget) {
    if (options_.out) *options_.out << "tick budget exhausted" << std::endl;
    throw ProgramExit{tick_budget_status};
  }
}

void ScriptHost::deliver(const ScriptEvent& event) {
  trace("key " + event.name);
  if (machine_) platform::deliver_press(machine_->keyboard, event.press);
}

void ScriptHost::script_ended() {
  write_snap("last");
  if (options_.out) *options_.out << "script ended" << std::endl;
  if (options_.err) {
    *options_.err << "voldram-replay: the script ends here, with the game waiting for a key"
                  << std::endl;
  }
  throw ProgramExit{script_ended_status};
}

void ScriptHost::went_astray(const std::string& what) {
  write_snap("last");
  if (options_.err) *options_.err << "voldram-replay: " << what << std::endl;
  throw ProgramExit{script_ended_status};
}

void ScriptHost::exit_process(int status) {
  trace("exit " + std::to_string(status));
  if (options_.trace) options_.trace->flush();
  throw ProgramExit{status};
}

void ScriptHost::trace(std::string_view line) {
  if (options_.trace) *options_.trace << line << '\n';
}

void ScriptHost::report(std::string_view line) {
  if (options_.report) *options_.report << "voldram-replay: " << line << '\n';
}

void ScriptHost::write_snap(const std::string& name) {
  if (!options_.snapshot_dir || !machine_) return;
  std::error_code ec;
  std::filesystem::create_directories(*options_.snapshot_dir, ec);
  const auto path = *options_.snapshot_dir / (name + ".png");
  if (!write_snapshot(path, machine_->display)) {
    std::cerr << "voldram-replay: cannot write " << path.string() << '\n';
  }
  // The screen in words beside it, one line of the narration a line.
  const auto words = *options_.snapshot_dir / (name + ".txt");
  std::ofstream text(words);
  for (const std::string& line : game::narration_lines(machine_->console)) text << line << '\n';
  if (!text) std::cerr << "voldram-replay: cannot write " << words.string() << '\n';
  // And what the narration said since the snap before.
  const auto news_path = *options_.snapshot_dir / (name + ".news.txt");
  std::ofstream news(news_path);
  for (const std::string& line : news_) news << line << '\n';
  news_.clear();
  if (!news) std::cerr << "voldram-replay: cannot write " << news_path.string() << '\n';
}

// Only for snapshots: a replay without them says nothing.
void ScriptHost::keep_news() {
  if (!options_.snapshot_dir || !machine_) return;
  for (std::string& line : game::narration_news(machine_->console, narration_)) {
    news_.push_back(std::move(line));
  }
}

}  // namespace hosts::headless
