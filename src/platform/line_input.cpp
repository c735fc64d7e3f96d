#include "platform/line_input.h"

#include <string>

#include "platform/machine.h"

namespace platform {

// Stand-in until the line editor lands: digits and a leading minus, echoed,
// up to Enter.
std::int16_t read_integer_line(Machine& m) {
  std::string text;
  for (;;) {
    const std::uint32_t seen = press_count(m.keyboard);
    const auto key = pop_key(m.keyboard);
    if (!key) {
      m.host.wait_event(seen, std::nullopt);
      continue;
    }
    if (key->character == 13) break;
    if (key->character >= ' ' && key->character < 127) {
      text += static_cast<char>(key->character);
      put_char(m, key->character);
    }
  }
  new_line(m);
  int value = 0;
  const bool negative = !text.empty() && text[0] == '-';
  for (std::size_t i = negative ? 1 : 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 32768) break;
  }
  return static_cast<std::int16_t>(negative ? -value : value);
}

void beep(Machine& m) { m.host.beep(); }

}  // namespace platform
