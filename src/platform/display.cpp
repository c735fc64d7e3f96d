/*
 * Switches the graphics mode on and off and takes palette writes one component at a time; entering
 * the mode resets pixels, palette, write position and console before the host opens the display.
 */
#include "platform/display.h"

#include "platform/machine.h"

namespace platform {

void set_graphics_mode(Machine& m) {
  Display& d = m.display;
  if (d.graphics_mode) return;
  for (std::uint8_t& b : d.framebuffer.bytes) store_byte(b, 0);
  for (std::size_t i = 0; i < d.palette.components.size(); ++i) {
    store_byte(d.palette.components[i], default_palette.components[i]);
  }
  d.write_index = 0;
  d.component = 0;
  d.graphics_mode = true;
  m.console = TextConsole{};
  m.host.open_display(d);
}

void palette_set_write_index(Machine& m, std::uint8_t index) {
  m.display.write_index = index;
  m.display.component = 0;
}

void palette_write_component(Machine& m, std::uint8_t value) {
  Display& d = m.display;
  // Blue of entry 2 lands at 3 · 2 + 2 = 8; a value of 64 is stored as 0.
  store_byte(d.palette.components[3 * d.write_index + d.component], value & 63);
  if (++d.component == 3) {
    d.component = 0;
    ++d.write_index;  // wraps from 255 to 0
  }
}

void restore_display_mode(Machine& m) {
  if (!m.display.graphics_mode) return;
  m.display.graphics_mode = false;
  m.host.close_display();
}

}  // namespace platform
