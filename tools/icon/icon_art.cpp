#include "icon_art.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "sprites.h"

namespace icon {

namespace {

using picgen::Point;

constexpr picgen::Rgb kSand = picgen::rgb(222, 196, 140);
constexpr picgen::Rgb kRim = picgen::rgb(128, 98, 56);

// Share of the pixel (x, y) inside the tile, a square with rounded corners
// inset by one pixel, from four samples per pixel: soft corners at any size.
float tile_cover(int size, int x, int y) {
  const float inset = size == 16 ? 0.0f : 0.5f, radius = static_cast<float>(size) * 0.16f;
  const float lo = inset + radius, hi = static_cast<float>(size) - inset - radius;
  int inside = 0;
  for (const float sx : {0.25f, 0.75f})
    for (const float sy : {0.25f, 0.75f}) {
      const float px = static_cast<float>(x) + sx, py = static_cast<float>(y) + sy;
      const float dx = std::max({lo - px, 0.0f, px - hi}), dy = std::max({lo - py, 0.0f, py - hi});
      if (dx * dx + dy * dy <= radius * radius) ++inside;
    }
  return static_cast<float>(inside) / 4.0f;
}

// True on the tile's rim: inside the tile but next to its edge.
bool on_rim(int size, int x, int y, float width) {
  const int w = static_cast<int>(std::ceil(width));
  if (w == 0) return false;
  for (int d = 1; d <= w; ++d)
    if (tile_cover(size, x - d, y) < 1 || tile_cover(size, x + d, y) < 1 ||
        tile_cover(size, x, y - d) < 1 || tile_cover(size, x, y + d) < 1)
      return true;
  return false;
}

// One band of rows of the full drawing: the sprites at the icon's size,
// moved up by `top` so that a drawing taller than the canvas is made in
// bands (`top` a multiple of 8 keeps the dither pattern whole).
void draw_band(picgen::Scene& s, int size, int top) {
  const float u = static_cast<float>(size);
  const float t = static_cast<float>(top);
  picgen::CannonPose cannon;
  cannon.frame = {0.40f * u, 0.57f * u - t, u / 100.0f, 1, 0};
  cannon.elevation = 0.62f;
  picgen::draw_cannon(s, cannon);
  picgen::TankPose tank;
  tank.frame = {0.06f * u, 0.87f * u - t, u / 98.0f, 1, 0};
  tank.elevation = 0.12f;
  tank.recoil = 6;
  picgen::draw_tank(s, tank);
}

// The smallest size, pixel by pixel: the cannon's wheel and raised barrel
// behind, the tank's turret, gun, hull and tracks in front.
constexpr std::array<std::string_view, 16> kSmallest{{
    "................",
    ".............GG.",
    "...........GGg..",
    "..KKK....GGg....",
    ".KKKKK.GGg......",
    ".KKHKKGGg.......",
    ".KKKKKg.........",
    "..KKK..OOOO.....",
    "......OooooOOOOO",
    "......oooooLLLL.",
    ".OOOOOOOOOOOOOO.",
    ".oooooooooooooo.",
    ".TTTTTTTTTTTTTT.",
    ".TsTsTsTsTsTsTT.",
    "..TTTTTTTTTTTT..",
    "................",
}};

void draw_smallest(picgen::Scene& s) {
  const picgen::Inks& ink = s.inks;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int index = -1;
      switch (kSmallest[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
        case 'G': index = ink.gunmetal.at(7); break;
        case 'g': index = ink.gunmetal.at(3); break;
        case 'K': index = ink.track.at(0); break;
        case 'H': index = ink.steel.at(6); break;
        case 'O': index = ink.olive.at(9); break;
        case 'o': index = ink.olive.at(5); break;
        case 'L': index = ink.olive.at(2); break;
        case 'T': index = ink.track.at(0); break;
        case 's': index = ink.steel.at(5); break;
        default: break;
      }
      s.canvas.set(x, y, index);
    }
}

// The full drawing at twice the size, each 2x2 block averaged: below 48
// pixels the sprites' thin parts fall between the pixels otherwise.
Image halved(const Image& big) {
  Image out;
  out.size = big.size / 2;
  out.rgba.assign(static_cast<std::size_t>(out.size * out.size * 4), 0);
  for (int y = 0; y < out.size; ++y)
    for (int x = 0; x < out.size; ++x) {
      std::array<int, 4> sum{};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const std::uint8_t* p =
              &big.rgba[static_cast<std::size_t>(((2 * y + dy) * big.size + 2 * x + dx) * 4)];
          // Colours weighted by their cover, so transparent corners add no black.
          for (int c = 0; c < 3; ++c) sum[static_cast<std::size_t>(c)] += p[c] * p[3];
          sum[3] += p[3];
        }
      std::uint8_t* q = &out.rgba[static_cast<std::size_t>((y * out.size + x) * 4)];
      for (int c = 0; c < 3; ++c)
        q[c] = static_cast<std::uint8_t>(sum[3] ? sum[static_cast<std::size_t>(c)] / sum[3] : 0);
      q[3] = static_cast<std::uint8_t>(sum[3] / 4);
    }
  return out;
}

}  // namespace

Image draw_icon(int size) {
  size = std::clamp(size, 1, kLargest);
  if (size != 16 && size < kHalvedBelow) return halved(draw_icon(size * 2));
  Image out;
  out.size = size;
  out.rgba.assign(static_cast<std::size_t>(size * size * 4), 0);
  // The smallest size has no room for a rim.
  const float rim_width = size == 16 ? 0.0f : std::max(1.0f, static_cast<float>(size) / 48.0f);

  for (int top = 0; top < size; top += picgen::kScreenHeight / 8 * 8 - 64) {
    auto s = picgen::new_scene(1);
    s->inks = picgen::add_unit_inks(s->palette, picgen::EnemyLook::desert_sand);
    const picgen::Ramp tile = picgen::add_ramp(s->palette, {kRim, kSand}, 2);
    picgen::fill_rect(s->canvas, 0, 0, picgen::kScreenWidth, picgen::kScreenHeight,
                      picgen::solid(tile.top()));
    if (size == 16)
      draw_smallest(*s);
    else
      draw_band(*s, size, top);

    // A band's first rows lack what lies above them (outlines): the band
    // before has drawn them.
    const int first = top == 0 ? 0 : 8, rows = std::min(size - top, picgen::kScreenHeight);
    for (int y = first; y < rows; ++y)
      for (int x = 0; x < size; ++x) {
        const int iy = top + y;
        const float cover = tile_cover(size, x, iy);
        if (cover <= 0) continue;
        int index = s->canvas.get(x, y);
        if (index == tile.top() && on_rim(size, x, iy, rim_width)) index = tile.base;
        const picgen::Rgb c = s->palette.colours[static_cast<std::size_t>(index)];
        std::uint8_t* p = &out.rgba[static_cast<std::size_t>((iy * size + x) * 4)];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = static_cast<std::uint8_t>(std::lround(cover * 255));
      }
    if (size == 16) break;
  }
  return out;
}

Image enlarged(const Image& image, int factor) {
  Image out;
  out.size = image.size * factor;
  out.rgba.assign(static_cast<std::size_t>(out.size * out.size * 4), 0);
  for (int y = 0; y < out.size; ++y)
    for (int x = 0; x < out.size; ++x)
      for (int c = 0; c < 4; ++c)
        out.rgba[static_cast<std::size_t>((y * out.size + x) * 4 + c)] =
            image.rgba[static_cast<std::size_t>(((y / factor) * image.size + x / factor) * 4 + c)];
  return out;
}

Image maskable_icon(int size) {
  const int factor = size / 2 > kLargest ? (size / 2 + kLargest - 1) / kLargest : 1;
  const Image inner = enlarged(draw_icon(size / 2 / factor), factor);
  Image out;
  out.size = size;
  out.rgba.resize(static_cast<std::size_t>(size * size * 4));
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    out.rgba[i] = kSand.r;
    out.rgba[i + 1] = kSand.g;
    out.rgba[i + 2] = kSand.b;
    out.rgba[i + 3] = 255;
  }
  const int at = (size - inner.size) / 2;
  for (int y = 0; y < inner.size; ++y)
    for (int x = 0; x < inner.size; ++x) {
      const std::uint8_t* p = &inner.rgba[static_cast<std::size_t>((y * inner.size + x) * 4)];
      std::uint8_t* q = &out.rgba[static_cast<std::size_t>(((at + y) * size + at + x) * 4)];
      // Over the sand by the icon's cover.
      for (int c = 0; c < 3; ++c)
        q[c] = static_cast<std::uint8_t>((p[c] * p[3] + q[c] * (255 - p[3])) / 255);
    }
  return out;
}

}  // namespace icon
