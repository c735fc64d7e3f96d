#pragma once
// Lines, filled boxes and vertically flattened circles, clipped to the
// 320×200 screen and stored straight into the framebuffer.

#include <cstdint>

namespace platform {

struct Machine;

// The palette index a colour argument draws with: -1 is the default 15,
// anything else its low eight bits (256 draws 0, 300 draws 44).
constexpr std::uint8_t drawing_colour(std::int16_t colour) {
  return colour == -1 ? 15 : static_cast<std::uint8_t>(colour & 0xFF);
}

// A circle's vertical offset for the horizontal offset v (v >= 0): v scaled
// by 213/256 to the nearest integer, halves up, to suit the screen's aspect.
constexpr int circle_scale(int v) { return (213 * v + 128) / 256; }

// The on-screen pixels of the segment between the two points, both ends
// included. The segment is cut to the screen first, then traced from its
// left end.
void draw_line(Machine& m, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::int16_t colour);

// Every on-screen pixel of the rectangle with these two opposite corners, in
// any order, edges included.
void fill_box(Machine& m, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::int16_t colour);

// The on-screen pixels of the outline of radius `radius` around (x, y):
// radius pixels to each side, circle_scale(radius) above and below. A
// negative radius or a colour below -1 ends the program with error 5.
void draw_circle(Machine& m, std::int16_t x, std::int16_t y, std::int16_t radius,
                 std::int16_t colour);

}  // namespace platform
