#pragma once
// Landscape pieces shared by the pictures: skies, ridge lines, stars, trees,
// clouds and the distant fortress.

#include "sprites.h"

namespace picgen {

// A brighter patch of sky around the sun or a fire.
struct SkyGlow {
  float x = 0, y = 0, radius = 1, strength = 0;
};
// Rows y0..y1-1 in a vertical ramp gradient from t0 to t1, ordered-dithered,
// brightened around the glows.
void sky_gradient(Scene& scene, Ramp ramp, int y0, int y1, float t0, float t1,
                  std::span<const SkyGlow> glows = {});

// A horizon line made of value noise: base row, height of the swings, and
// `ridged` for sharp mountain peaks instead of rolling hills.
struct Ridge {
  float base = 100;
  float amplitude = 10;
  float frequency = 0.02f;
  std::uint32_t seed = 1;
  bool ridged = false;
};
float ridge_y(const Ridge& ridge, float x);

// Fills from the ridge line down to row `bottom`; paint(x, y, depth) gets the
// depth in pixels below the ridge line.
template <class Paint>
void fill_below(Scene& scene, const Ridge& ridge, int bottom, Paint paint) {
  for (int x = 0; x < kScreenWidth; ++x) {
    const float top = ridge_y(ridge, static_cast<float>(x) + 0.5f);
    for (int y = std::max(0, static_cast<int>(std::ceil(top - 0.5f)));
         y < std::min(bottom, kScreenHeight); ++y)
      scene.canvas.set(x, y, paint(x, y, static_cast<float>(y) + 0.5f - top));
  }
}

// Stars on the sky where `sky(x, y)` says there is open sky.
template <class SkyTest>
void draw_stars(Scene& scene, int count, int y0, int y1, Ramp ramp, std::uint32_t seed,
                SkyTest sky) {
  Rng rng{seed};
  for (int i = 0; i < count; ++i) {
    const int x = range(rng, 0, kScreenWidth - 1), y = range(rng, y0, y1 - 1);
    const float b = uniform(rng, 0.2f, 1.0f);
    if (!sky(x, y)) continue;
    scene.canvas.set(x, y, tone(ramp, b, x, y));
    if (b > 0.93f) {  // a few bright ones get a cross
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (sky(x + dx, y + dy)) scene.canvas.set(x + dx, y + dy, tone(ramp, b * 0.55f, x, y));
    }
  }
}

// Bands of drifts or dunes, far to near: faces turned to the light (from
// the right for `light_from_right`) bright, lee sides shaded below each crest,
// ripples in the troughs.
struct DriftStyle {
  float base = 0.5f, step = 0.06f, facing = 0.3f, ripple = 0.035f;
  bool light_from_right = true;
};
void draw_drifts(Scene& scene, std::span<const Ridge> bands, Ramp ramp, const DriftStyle& style);

// A mountain peak as a tent of rock: left face lit, right face shaded, a
// jagged snow cap above `snowline`.
struct Peak {
  float x = 0, top = 0, half_width = 10;
};
struct MountainInks {
  Ramp rock, snow;
  float lit = 0.6f, shaded = 0.3f;  // rock shades of the two faces
  float snow_lit = 0.95f, snow_shaded = 0.6f;
  float gullies = 0.1f;  // streaks down the faces; none for distant peaks
};
void draw_peak(Scene& scene, const Peak& peak, float base, float snowline, const MountainInks& inks,
               std::uint32_t seed);

// A pine tree: trunk at (x, ground), `height` tall and `half_width` wide at
// the bottom, shaded in the ramp with its left side lit.
void draw_pine(Scene& scene, float x, float ground, float height, float half_width, Ramp ramp,
               float light, std::uint32_t seed);
// A flat-bottomed cumulus, shaded top-lit.
void draw_cloud(Scene& scene, float cx, float cy, float width, Ramp ramp, float brightness,
                std::uint32_t seed);
// A fortress silhouette with towers; `core` (if count > 0) lights its windows and heart.
void draw_fortress(Scene& scene, float cx, float ground, float scale, Ramp stone, Ramp core,
                   bool ruined);

}  // namespace picgen
