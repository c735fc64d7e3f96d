/*
 * Runs the game from a queue of script events, with no real time passing: clock_ moves only by
 * scripted ticks or to the deadline of a limited wait. wait_event takes events from the front,
 * passing presses to the machine's keyboard and writing snapshots on the way. The run ends by a
 * thrown ProgramExit, whether the game exits, the script runs out or the tick budget is spent.
 */
#include "platform/host/headless/script_host.h"

#include <charconv>
#include <iostream>

#include "platform/host/headless/snapshot.h"
#include "platform/machine.h"

namespace platform::headless {

namespace {

constexpr std::uint64_t centiseconds_per_day = 8'640'000;

}  // namespace

ScriptHost::ScriptHost(std::deque<ScriptEvent> events, ScriptOptions options)
    : events_(std::move(events)), options_(std::move(options)) {}

void ScriptHost::open_display(const Display&) {}

void ScriptHost::close_display() {
  if (machine_) write_snap("final");
}

// With clock_ at 18 the division gives 98 hundredths, rounded down from 98.87.
std::uint32_t ScriptHost::centiseconds_of_day() {
  // clock_ ticks of 65536 / 1193182 s, in whole hundredths.
  // 128 bits, so that no count of scripted ticks can overflow the product.
  const auto elapsed = static_cast<std::uint64_t>(static_cast<unsigned __int128>(clock_) *
                                                  tick_divisor * 100 / pit_hz);
  // Both steps wrap at midnight: a start of 8639999 plus 98 elapsed gives 97.
  return static_cast<std::uint32_t>((options_.start_centiseconds + elapsed % centiseconds_per_day) %
                                    centiseconds_per_day);
}

void ScriptHost::wait_event(std::uint32_t, std::optional<std::uint64_t> deadline) {
  if (deadline) {
    // A limited wait ends on a key only when a key is the next event; any
    // other event stays for a later block and the wait runs out.
    while (!events_.empty() && events_.front().kind == EventKind::snap) {
      write_snap(events_.front().name);
      events_.pop_front();
    }
    if (!events_.empty() && events_.front().kind == EventKind::key) {
      const ScriptEvent event = events_.front();
      events_.pop_front();
      deliver(event);
      return;
    }
    // The test also keeps the unsigned subtraction from wrapping when the deadline has already
    // passed.
    if (clock_ < *deadline) advance(*deadline - clock_);
    return;
  }
  // A snapshot does not end the wait, so the loop goes on; a key or ticks event returns, and the
  // caller tests its condition again.
  while (!events_.empty()) {
    const ScriptEvent event = events_.front();
    events_.pop_front();
    switch (event.kind) {
      case EventKind::snap: write_snap(event.name); break;
      case EventKind::key: deliver(event); return;
      case EventKind::ticks:
        advance(event.ticks);
        trace("ticks " + std::to_string(event.ticks));
        return;
    }
  }
  script_ended();
}

// A budget of 0 means no limit. With a budget of 100 the clock may stand at 100, and the move to
// 101 throws.
void ScriptHost::advance(std::uint64_t ticks) {
  clock_ += ticks;
  if (options_.tick_budget != 0 && clock_ > options_.tick_budget) {
    if (options_.out) *options_.out << "tick budget exhausted" << std::endl;
    throw ProgramExit{tick_budget_status};
  }
}

void ScriptHost::deliver(const ScriptEvent& event) {
  trace("key " + event.name);
  if (machine_) deliver_press(machine_->keyboard, event.press);
}

// Reached when a wait without a deadline finds the queue empty; it throws, so wait_event does not
// return to the game.
void ScriptHost::script_ended() {
  write_snap("last");
  if (options_.out) *options_.out << "script ended" << std::endl;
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

// Does nothing without a snapshot folder or a machine. A failure to make the folder is not
// reported here, but shows when the picture cannot be written.
void ScriptHost::write_snap(const std::string& name) {
  if (!options_.snapshot_dir || !machine_) return;
  std::error_code ec;
  std::filesystem::create_directories(*options_.snapshot_dir, ec);
  const auto path = *options_.snapshot_dir / (name + ".png");
  if (!write_snapshot(path, machine_->display)) {
    std::cerr << "voldram-replay: cannot write " << path.string() << '\n';
  }
}

std::optional<std::uint32_t> parse_start_time(std::string_view text) {
  // HH:MM:SS with an optional .CC
  auto number = [&text](std::size_t pos, std::size_t len, int limit) -> std::optional<int> {
    if (pos + len > text.size()) return std::nullopt;
    int v = 0;
    const char* first = text.data() + pos;
    const auto [end, ec] = std::from_chars(first, first + len, v);
    if (ec != std::errc{} || end != first + len || v < 0 || v >= limit) return std::nullopt;
    return v;
  };
  // Only the lengths of HH:MM:SS and HH:MM:SS.CC pass, which keeps the fixed indexes below within
  // the text.
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  if (text[2] != ':' || text[5] != ':') return std::nullopt;
  const auto h = number(0, 2, 24);
  const auto m = number(3, 2, 60);
  const auto s = number(6, 2, 60);
  std::optional<int> c = 0;
  if (text.size() == 11) c = text[8] == '.' ? number(9, 2, 100) : std::nullopt;
  if (!h || !m || !s || !c) return std::nullopt;
  // 01:02:03.04 gives 3723 seconds, so 372304; the largest result, 8639999, is one short of a full
  // day.
  return static_cast<std::uint32_t>(((*h * 60 + *m) * 60 + *s) * 100 + *c);
}

}  // namespace platform::headless
