// window_probe: the window host driven by a small program of known screens
// instead of the game, for the window test.
//   1. colour 1 with a one-pixel frame of colour 15, until a key
//   2. colour 2, until a key
//   3. colour 4 while a number is read from the command line
//   4. the colour of that number, until a key; then the program ends

#include <cstdint>

#include "hosts/sdl/window.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/line_input.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/timing.h"

namespace {

using namespace platform;

void fill(Machine& m, std::uint8_t colour) {
  for (std::uint32_t i = 0; i < visible_bytes; ++i)
    poke_pixel(m.display.framebuffer, static_cast<std::uint16_t>(i), colour);
}

void frame(Machine& m, std::uint8_t colour) {
  for (int x = 0; x < screen_width; ++x) {
    poke_pixel(m.display.framebuffer, static_cast<std::uint16_t>(x), colour);
    poke_pixel(m.display.framebuffer,
               static_cast<std::uint16_t>(x + screen_width * (screen_height - 1)), colour);
  }
  for (int y = 0; y < screen_height; ++y) {
    poke_pixel(m.display.framebuffer, static_cast<std::uint16_t>(screen_width * y), colour);
    poke_pixel(m.display.framebuffer,
               static_cast<std::uint16_t>(screen_width * y + screen_width - 1), colour);
  }
}

void probe(Machine& m) {
  set_graphics_mode(m);
  fill(m, 1);
  frame(m, 15);
  wait_for_key(m, 0);
  fill(m, 2);
  wait_for_key(m, 0);
  discard_keys(m.keyboard);
  fill(m, 4);
  const std::int16_t number = read_integer_line(m);
  fill(m, static_cast<std::uint8_t>(number));
  wait_for_key(m, 0);
  end_program(m);
}

}  // namespace

int main() { hosts::sdl::run_window_host(probe); }
