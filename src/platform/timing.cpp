#include "platform/timing.h"

#include <optional>
#include <string>

#include "platform/machine.h"

namespace platform {

void wait_for_key(Machine& m, std::int32_t seconds) {
  m.host.trace("wait_for_key " + std::to_string(seconds));
  m.host.wait_begins();
  const std::uint32_t start = press_count(m.keyboard);
  std::optional<std::uint64_t> deadline;
  if (const std::uint32_t limit = wait_ticks(seconds); limit != 0) {
    deadline = m.host.ticks() + limit;
  }
  while (press_count(m.keyboard) == start) {
    if (deadline && m.host.ticks() >= *deadline) return;
    m.host.wait_event(start, deadline);
  }
}

float time_of_day(Machine& m) {
  const std::uint32_t hundredths = m.host.centiseconds_of_day();
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

}  // namespace platform
