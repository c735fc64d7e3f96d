#include "platform/timing.h"

#include <optional>
#include <string>

#include "platform/machine.h"

namespace platform {

namespace {

using std::chrono::nanoseconds;
using wide = unsigned __int128;
constexpr std::uint64_t ns_per_second = 1'000'000'000;

}  // namespace

void wait_for_key(Machine& m, std::int32_t seconds) {
  m.host.trace("wait_for_key " + std::to_string(seconds));
  m.host.wait_begins();
  const std::uint32_t start = press_count(m.keyboard);
  std::optional<std::uint64_t> deadline;
  if (const std::uint32_t limit = wait_ticks(seconds); limit != 0) {
    deadline = m.host.ticks() + limit;
  }
  if (!deadline) {
    m.console.awaiting_key = true;
    ++m.console.key_waits;
  }
  while (press_count(m.keyboard) == start) {
    if (deadline && m.host.ticks() >= *deadline) return;
    m.host.wait_event(start, deadline);
  }
  m.console.awaiting_key = false;
}

float time_of_day(Machine& m) {
  const std::uint32_t hundredths = m.host.centiseconds_of_day();
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

std::uint64_t ticks_in(nanoseconds elapsed) {
  if (elapsed.count() <= 0) return 0;
  const wide ns = static_cast<std::uint64_t>(elapsed.count());
  return static_cast<std::uint64_t>(ns * pit_hz / (wide{tick_divisor} * ns_per_second));
}

nanoseconds start_of_tick(std::uint64_t tick) {
  // The first whole nanosecond at which ticks_in reaches `tick`.
  const wide scaled = wide{tick} * tick_divisor * ns_per_second;
  return nanoseconds(static_cast<std::int64_t>((scaled + pit_hz - 1) / pit_hz));
}

std::uint32_t centiseconds_at(nanoseconds since_midnight) {
  const std::uint64_t tick = ticks_in(since_midnight);
  return static_cast<std::uint32_t>(wide{tick} * tick_divisor * 100 / pit_hz);
}

}  // namespace platform
