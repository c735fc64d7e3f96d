#pragma once
// Waiting for keys and seconds, and the time of day.

#include <chrono>
#include <cstdint>

namespace platform {

struct Machine;

// The tick limit of a wait of `seconds` (1 to 131071): 18 ticks a second plus
// seconds / 5 rounded to nearest with remainders 3 and 4 going up. 0 for any
// other value, which sets no limit.
constexpr std::uint32_t wait_ticks(std::int32_t seconds) {
  if (seconds < 1 || seconds > 131071) return 0;
  const auto s = static_cast<std::uint32_t>(seconds);
  return 18 * s + (s + 2) / 5;
}

// Returns at the next key press after the call, or when the limit of
// wait_ticks(seconds) ticks has passed. The key stays in the queue, and keys
// queued before the call do not end it.
void wait_for_key(Machine& m, std::int32_t seconds);

// Seconds since local midnight, single precision, moving in clock ticks.
float time_of_day(Machine& m);

// For hosts: ticks of 65536 / 1193182 s whole in `elapsed`, and the moment
// tick `tick` begins, both from the same phase.
std::uint64_t ticks_in(std::chrono::nanoseconds elapsed);
std::chrono::nanoseconds start_of_tick(std::uint64_t tick);

// For hosts: the time of day moving in whole ticks, the ticks since midnight
// back in whole hundredths.
std::uint32_t centiseconds_at(std::chrono::nanoseconds since_midnight);

}  // namespace platform
