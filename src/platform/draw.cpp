#include "platform/draw.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform {

namespace {

constexpr int max_x = screen_width - 1;
constexpr int max_y = screen_height - 1;

struct Point {
  int x;
  int y;
};

// Outside codes of an end point, tested in this order when cutting.
constexpr unsigned out_left = 1;
constexpr unsigned out_right = 2;
constexpr unsigned out_top = 4;
constexpr unsigned out_bottom = 8;

unsigned outcode(Point p) {
  unsigned code = 0;
  if (p.x < 0) code |= out_left;
  if (p.x > max_x) code |= out_right;
  if (p.y < 0) code |= out_top;
  if (p.y > max_y) code |= out_bottom;
  return code;
}

// num / den to the nearest integer, halves away from zero. den is never 0.
std::int64_t round_quotient(std::int64_t num, std::int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const std::int64_t q = (2 * std::abs(num) + den) / (2 * den);
  return num < 0 ? -q : q;
}

// Moves p onto the vertical edge x = e along the line to q.
void cut_at_x(Point& p, Point q, int e) {
  p.y += static_cast<int>(round_quotient(std::int64_t{e - p.x} * (q.y - p.y), q.x - p.x));
  p.x = e;
}

// Moves p onto the horizontal edge y = e along the line to q.
void cut_at_y(Point& p, Point q, int e) {
  p.x += static_cast<int>(round_quotient(std::int64_t{e - p.y} * (q.x - p.x), q.y - p.y));
  p.y = e;
}

// Cuts the segment to the screen; false when nothing of it is left. Every
// cut point lies between the two ends, so the coordinates stay 16-bit.
bool clip_segment(Point& p, Point& q) {
  for (;;) {
    unsigned code_p = outcode(p);
    unsigned code_q = outcode(q);
    if ((code_p | code_q) == 0) return true;
    if (code_p & code_q) return false;
    if (code_p == 0) {
      std::swap(p, q);
      std::swap(code_p, code_q);
    }
    if (code_p & out_left) {
      cut_at_x(p, q, 0);
    } else if (code_p & out_right) {
      cut_at_x(p, q, max_x);
    } else if (code_p & out_top) {
      cut_at_y(p, q, 0);
    } else {
      cut_at_y(p, q, max_y);
    }
  }
}

std::uint8_t* pixel_at(Machine& m, int x, int y) {
  return m.display.framebuffer.bytes.data() + x + screen_width * y;
}

void fill_run(std::uint8_t* first, int length, std::uint8_t c) {
  for (int i = 0; i < length; ++i) store_byte(first[i], c);
}

// Traces an on-screen segment from its left end with the quarter-pixel
// error term: the minor coordinate steps once the exact line lies a quarter
// of a pixel beyond the current row or column.
void trace_segment(Machine& m, Point p, Point q, std::uint8_t c) {
  if (p.x > q.x) std::swap(p, q);
  const int dx = q.x - p.x;
  const int dy = q.y - p.y;
  if (dy == 0) {
    fill_run(pixel_at(m, p.x, p.y), dx + 1, c);
    return;
  }
  const int row_step = dy > 0 ? screen_width : -screen_width;
  const int ady = std::abs(dy);
  std::uint8_t* at = pixel_at(m, p.x, p.y);
  if (ady < dx) {
    int error = 4 * ady - dx;
    for (int k = 0;; ++k) {
      store_byte(*at, c);
      if (k == dx) break;
      ++at;
      if (error < 0) {
        error += 4 * ady;
      } else {
        error += 4 * (ady - dx);
        at += row_step;
      }
    }
  } else {
    int error = 4 * dx - ady;
    for (int k = 0;; ++k) {
      store_byte(*at, c);
      if (k == ady) break;
      at += row_step;
      if (error < 0) {
        error += 4 * dx;
      } else {
        error += 4 * (dx - ady);
        ++at;
      }
    }
  }
}

// The midpoint method over one octant of the unscaled circle, each point
// mirrored eight ways with only the vertical offsets scaled. `checked`
// tests each point against the screen; without it every point must be on it.
template <bool checked>
void trace_circle(Machine& m, int x, int y, int r, std::uint8_t c) {
  std::uint8_t* const bytes = m.display.framebuffer.bytes.data();
  auto set = [bytes, c](int px, int py) {
    if constexpr (checked) {
      if (px < 0 || px > max_x || py < 0 || py > max_y) return;
    }
    store_byte(bytes[px + screen_width * py], c);
  };
  int a = 0;
  int b = r;
  int d = 1 - r;
  for (;;) {
    const int sa = circle_scale(a);
    const int sb = circle_scale(b);
    set(x + b, y - sa);
    set(x - a, y - sb);
    set(x - b, y + sa);
    set(x + a, y + sb);
    set(x + a, y - sb);
    set(x - b, y - sa);
    set(x - a, y + sb);
    set(x + b, y + sa);
    if (a >= b) return;
    if (d >= 0) {
      d -= 2 * b - 2;
      --b;
    }
    d += 2 * a + 3;
    ++a;
  }
}

}  // namespace

void draw_line(Machine& m, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::int16_t colour) {
  Point p{x1, y1};
  Point q{x2, y2};
  if (!clip_segment(p, q)) return;
  trace_segment(m, p, q, drawing_colour(colour));
}

void fill_box(Machine& m, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::int16_t colour) {
  int left = std::min(x1, x2);
  int right = std::max(x1, x2);
  int top = std::min(y1, y2);
  int bottom = std::max(y1, y2);
  if (right < 0 || left > max_x || bottom < 0 || top > max_y) return;
  left = std::max(left, 0);
  right = std::min(right, max_x);
  top = std::max(top, 0);
  bottom = std::min(bottom, max_y);
  const std::uint8_t c = drawing_colour(colour);
  for (int row = top; row <= bottom; ++row) fill_run(pixel_at(m, left, row), right - left + 1, c);
}

void draw_circle(Machine& m, std::int16_t x, std::int16_t y, std::int16_t radius,
                 std::int16_t colour) {
  if (radius < 0 || colour < -1) fatal_error(m, error_illegal_function_call, FaultSite::circle);
  const std::uint8_t c = drawing_colour(colour);
  const int r = radius;
  const int sr = circle_scale(r);
  if (x - r >= 0 && x + r <= max_x && y - sr >= 0 && y + sr <= max_y) {
    trace_circle<false>(m, x, y, r, c);
  } else {
    trace_circle<true>(m, x, y, r, c);
  }
}

}  // namespace platform
