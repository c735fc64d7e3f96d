#pragma once
// The picture generator's drawing kit: a 320x200 canvas of palette indices,
// a palette built from ramps, ordered dithering, value noise, a seeded
// generator and filled shapes. Shapes take a "paint" callable that returns
// the index for a pixel, or a negative value to leave the pixel alone, so the
// same polygon can be flat, shaded or dithered.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace picgen {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

// The battle text is drawn in these two entries of every picture's palette.
constexpr int kInkBlack = 0;
constexpr int kInkWhite = 15;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb rgb(int r, int g, int b) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

Rgb mix(Rgb a, Rgb b, float t);
float luminance(Rgb c);

// A run of consecutive palette entries, darkest first.
struct Ramp {
  int base = 0;
  int count = 1;
  int at(int i) const { return base + std::clamp(i, 0, count - 1); }
  int top() const { return base + count - 1; }
};

struct Palette {
  std::array<Rgb, 256> colours{};
  int next_free = 16;  // entries below 16 are the fixed ones
};

// Entry 0 black, 15 white, 1 to 14 the sixteen-colour PC set; ramps go from 16 on.
Palette make_palette();
// Appends `count` entries interpolated through the stops (evenly spaced).
Ramp add_ramp(Palette& palette, std::initializer_list<Rgb> stops, int count);
// Writes a ramp at a fixed place, for pictures whose index order matters.
Ramp put_ramp(Palette& palette, int base, std::initializer_list<Rgb> stops, int count);

struct Canvas {
  std::array<std::uint8_t, kScreenPixels> pixels{};

  void set(int x, int y, int index) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight && index >= 0)
      pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(index);
  }
  int get(int x, int y) const {
    x = std::clamp(x, 0, kScreenWidth - 1);
    y = std::clamp(y, 0, kScreenHeight - 1);
    return pixels[static_cast<std::size_t>(y * kScreenWidth + x)];
  }
};

// A canvas with a coverage mask: sprites are drawn into one and then stamped
// onto the picture with an outline.
struct Layer {
  Canvas ink;
  std::array<bool, kScreenPixels> covered{};

  void set(int x, int y, int index) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight && index >= 0) {
      ink.set(x, y, index);
      covered[static_cast<std::size_t>(y * kScreenWidth + x)] = true;
    }
  }
  bool has(int x, int y) const {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight &&
           covered[static_cast<std::size_t>(y * kScreenWidth + x)];
  }
};

// Copies the covered pixels onto the canvas and rings them with `outline`
// (negative: no outline).
void stamp(Canvas& canvas, const Layer& layer, int outline);

// ---- Dithering --------------------------------------------------------------

// The 8x8 Bayer threshold at a pixel, in (0, 1).
float bayer(int x, int y);
// A shade t in [0, 1] of the ramp, ordered-dithered between neighbours.
int tone(Ramp ramp, float t, int x, int y);
// True on a dithered share `coverage` of the pixels (for soft edges and haze).
bool dither_on(float coverage, int x, int y);

// Floyd-Steinberg over a rectangle: `field(x, y)` gives a shade in [0, 1].
template <class Field>
void diffuse_fill(Canvas& canvas, int x0, int y0, int x1, int y1, Ramp ramp, Field field) {
  const int w = x1 - x0;
  if (w <= 0 || y1 <= y0) return;
  std::vector<float> err_this(static_cast<std::size_t>(w + 2)),
      err_next(static_cast<std::size_t>(w + 2));
  for (int y = y0; y < y1; ++y) {
    std::fill(err_next.begin(), err_next.end(), 0.0f);
    for (int i = 0; i < w; ++i) {
      const int x = x0 + i;
      const float want = std::clamp(field(x, y), 0.0f, 1.0f) * static_cast<float>(ramp.count - 1) +
                         err_this[static_cast<std::size_t>(i + 1)];
      const int level = std::clamp(static_cast<int>(std::lround(want)), 0, ramp.count - 1);
      const float e = want - static_cast<float>(level);
      err_this[static_cast<std::size_t>(i + 2)] += e * 7.0f / 16.0f;
      err_next[static_cast<std::size_t>(i)] += e * 3.0f / 16.0f;
      err_next[static_cast<std::size_t>(i + 1)] += e * 5.0f / 16.0f;
      err_next[static_cast<std::size_t>(i + 2)] += e * 1.0f / 16.0f;
      canvas.set(x, y, ramp.base + level);
    }
    std::swap(err_this, err_next);
  }
}

// ---- Noise and chance -----------------------------------------------------

std::uint32_t hash(int x, int y, std::uint32_t seed);
float hash01(int x, int y, std::uint32_t seed);
// Smooth value noise in [0, 1].
float value_noise(float x, float y, std::uint32_t seed);
// Fractal sum of value noise, in [0, 1].
float fbm(float x, float y, std::uint32_t seed, int octaves);

// Seeded generator (splitmix64): every picture starts from its own fixed seed.
struct Rng {
  std::uint64_t state = 0;
};
std::uint32_t next_u32(Rng& rng);
float uniform(Rng& rng, float lo, float hi);
int range(Rng& rng, int lo, int hi);  // lo..hi inclusive

// ---- Shapes -------------------------------------------------------------------

struct Point {
  float x = 0, y = 0;
};

template <class Target, class Paint>
void fill_rect(Target& target, int x0, int y0, int x1, int y1, Paint paint) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kScreenWidth);
  y1 = std::min(y1, kScreenHeight);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) target.set(x, y, paint(x, y));
}

// Even-odd scanline fill of one or more closed contours, sampled at pixel centres.
template <class Target, class Paint>
void fill_contours(Target& target, std::initializer_list<std::span<const Point>> contours,
                   Paint paint) {
  float top = 1e9f, bottom = -1e9f;
  for (auto c : contours)
    for (const Point& p : c) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int y1 = std::min(kScreenHeight - 1, static_cast<int>(std::ceil(bottom)));
  std::vector<float> xs;
  for (int y = y0; y <= y1; ++y) {
    const float sy = static_cast<float>(y) + 0.5f;
    xs.clear();
    for (auto c : contours) {
      const std::size_t n = c.size();
      for (std::size_t i = 0; i < n; ++i) {
        const Point a = c[i], b = c[(i + 1) % n];
        if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
          xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int xa = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5f)));
      const int xb = std::min(kScreenWidth - 1, static_cast<int>(std::ceil(xs[i + 1] - 0.5f)) - 1);
      for (int x = xa; x <= xb; ++x) target.set(x, y, paint(x, y));
    }
  }
}

template <class Target, class Paint>
void fill_polygon(Target& target, std::span<const Point> points, Paint paint) {
  fill_contours(target, {points}, paint);
}

template <class Target, class Paint>
void fill_ellipse(Target& target, float cx, float cy, float rx, float ry, Paint paint) {
  if (rx <= 0 || ry <= 0) return;
  const int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
  const int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
  for (int y = std::max(y0, 0); y <= std::min(y1, kScreenHeight - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, kScreenWidth - 1); ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - cx) / rx,
                  dy = (static_cast<float>(y) + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) target.set(x, y, paint(x, y));
    }
}

// A straight band of the given width between two points, square ends.
template <class Target, class Paint>
void fill_band(Target& target, Point a, Point b, float width, Paint paint) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::max(1e-3f, std::sqrt(dx * dx + dy * dy));
  const float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
  const std::array<Point, 4> quad{
      {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}};
  fill_polygon(target, quad, paint);
}

// A one-pixel line (Bresenham); the paint is asked for every pixel.
template <class Target, class Paint>
void draw_line(Target& target, int x0, int y0, int x1, int y1, Paint paint) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    target.set(x0, y0, paint(x0, y0));
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A paint of one index.
inline auto solid(int index) {
  return [index](int, int) { return index; };
}

}  // namespace picgen
