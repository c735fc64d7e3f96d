/*
 * Paints landscape straight onto the scene's canvas, pixel by pixel, so a later call covers an
 * earlier one and callers work from far to near. Solid things get their ink through lit, which
 * adds the scene's lights, while sky, clouds and glowing windows use tone and ignore them. Ragged
 * outlines come from noise keyed by seeds, so the same arguments give the same picture. The
 * fortress alone is assembled in a separate Layer and stamped in one go, with its lights drawn on
 * top afterwards. Screen y grows downwards, so subtracting from y means going up.
 */
#include "scenery.h"

namespace picgen {

void sky_gradient(Scene& s, Ramp ramp, int y0, int y1, float t0, float t1,
                  std::span<const SkyGlow> glows) {
  // The loop is clipped to the screen, but f below is measured from the unclipped y0, so a band
  // that starts off screen keeps its gradient instead of being squeezed into the visible rows.
  for (int y = std::max(0, y0); y < std::min(kScreenHeight, y1); ++y) {
    // Dividing by y1 - 1 - y0 lets the last row reach exactly t1: with y0 = 0 and y1 = 101, row 50
    // gets f = 0.5 and row 100 gets 1. A band one row high would divide by zero, so it takes t0.
    const float f =
        y1 - 1 > y0 ? static_cast<float>(y - y0) / static_cast<float>(y1 - 1 - y0) : 0.0f;
    const float t = t0 + (t1 - t0) * f;
    for (int x = 0; x < kScreenWidth; ++x) {
      float g = 0;
      for (const SkyGlow& glow : glows) {
        const float d = std::hypot(static_cast<float>(x) - glow.x, static_cast<float>(y) - glow.y) /
                        glow.radius;
        // Quadratic falloff that meets the plain sky without a visible rim. A glow of strength 0.4
        // adds 0.1 at half its radius, and overlapping glows sum.
        if (d < 1) g += glow.strength * (1 - d) * (1 - d);
      }
      s.canvas.set(x, y, tone(ramp, t + g, x, y));
    }
  }
}

// Noise of 0.5 lands on base, and higher noise lifts the line. With base 100 and amplitude 10, n =
// 0.75 gives row 95. The result depends on x and the ridge alone, so draw_drifts can sample
// neighbouring columns for a slope.
float ridge_y(const Ridge& r, float x) {
  float n = fbm(x * r.frequency, 0.5f, r.seed, 5);
  // Folding the noise around 0.5 turns its mid-level crossings into sharp crests: 0.5 becomes 1,
  // while 0 and 1 both become 0.
  if (r.ridged) n = 1.0f - std::abs(2.0f * fbm(x * r.frequency, 3.5f, r.seed, 5) - 1.0f);
  return r.base - r.amplitude * (n - 0.5f) * 2.0f;
}

void draw_drifts(Scene& s, std::span<const Ridge> bands, Ramp ramp, const DriftStyle& st) {
  // Every band is filled to the bottom of the screen, so the order matters: a nearer band has to
  // come later in the span to cover the farther ones.
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const Ridge& d = bands[i];
    const float base = st.base + st.step * static_cast<float>(i);
    fill_below(s, d, kScreenHeight, [&](int x, int y, float depth) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Central difference over six pixels, which smooths out single-pixel noise. A positive slope
      // means the ridge drops towards the right, so that face looks right.
      float slope = (ridge_y(d, fx + 3) - ridge_y(d, fx - 3)) / 6;
      if (!st.light_from_right) slope = -slope;
      // A slope of one third already counts as fully facing. The effect fades with depth, to about
      // 37 percent at 16 pixels below the crest, so only the upper part of a drift shows its side
      // to the light.
      const float facing = std::clamp(slope * 3.0f, -1.0f, 1.0f) * std::exp(-depth / 16);
      float t = base + st.facing * facing - 0.0035f * depth;
      // A bright rim along the crest, one or two pixels thick.
      if (depth < 1.5f) t += 0.2f;
      if (depth > 5)
        t += st.ripple *
             std::sin(fx * 0.16f + fy * 0.8f + 6 * value_noise(fx * 0.02f, fy * 0.05f, d.seed));
      return lit(s, ramp, t, x, y);
    });
  }
}

void draw_peak(Scene& s, const Peak& pk, float base, float snowline, const MountainInks& m,
               std::uint32_t seed) {
  // The range goes a tenth past half_width because the jag can lift the outline above base just
  // outside the plain tent. half_width must not be zero, as it divides below.
  const int x0 = static_cast<int>(pk.x - pk.half_width * 1.1f),
            x1 = static_cast<int>(pk.x + pk.half_width * 1.1f);
  for (int x = std::max(0, x0); x <= std::min(kScreenWidth - 1, x1); ++x) {
    const float fx = static_cast<float>(x) + 0.5f;
    const float jag = (fbm(fx * 0.08f, 0.5f, seed, 3) - 0.5f) * 10;
    // A straight-sided tent: pk.top at the centre, base at half_width to either side, shifted up
    // or down by the jag.
    const float top = pk.top + (base - pk.top) * std::abs(fx - pk.x) / pk.half_width + jag;
    for (int y = std::max(0, static_cast<int>(top));
         y < std::min(kScreenHeight, static_cast<int>(base)); ++y) {
      const float fy = static_cast<float>(y) + 0.5f;
      // 0 at the summit and 1 at the base. It scales the ridge's wander, so the dividing line
      // starts at pk.x and strays further the lower it gets.
      const float down = (fy - pk.top) / std::max(1.0f, base - pk.top);
      // The ridge line wanders down from the summit; gullies streak the faces.
      const float ridge = pk.x + pk.half_width * 0.25f *
                                     (value_noise(fy * 0.07f, 1.5f, seed + 1) - 0.5f) * 2 * down;
      const bool left = fx < ridge;
      // The sign mirrors the streaks: they run down and to the left on the left face, down and to
      // the right on the other, away from the ridge.
      const float gully =
          m.gullies *
          (value_noise((fx + (left ? 1 : -1) * fy * 0.6f) * 0.25f, 2.5f, seed + 2) - 0.5f);
      const float snow_edge =
          snowline + 8 * (fbm(fx * 0.12f, 3.5f, seed + 3, 3) - 0.5f) + (left ? 0.0f : 4.0f);
      if (fy < snow_edge) {
        s.canvas.set(x, y, lit(s, m.snow, (left ? m.snow_lit : m.snow_shaded) + gully, x, y));
      } else {
        s.canvas.set(x, y, lit(s, m.rock, (left ? m.lit : m.shaded) + gully - 0.1f * down, x, y));
      }
    }
  }
}

void draw_pine(Scene& s, float x, float ground, float height, float half_width, Ramp ramp,
               float light, std::uint32_t seed) {
  const float w = half_width;
  // Trunk.
  const float trunk = std::min(2.0f, height * 0.03f);
  fill_rect(s.canvas, static_cast<int>(x - trunk), static_cast<int>(ground - height * 0.2f),
            static_cast<int>(x + trunk) + 1, static_cast<int>(ground),
            [&](int px, int py) { return lit(s, ramp, light * 0.3f, px, py); });
  // Tiers of drooping branches, widest at the bottom.
  const int tiers = std::max(3, static_cast<int>(height / 9));
  // Bottom tier first, so each higher tier overlaps the one below. Bases are 0.8 / tiers of the
  // height apart, at most 0.27 with three tiers, and a tier is 0.34 tall, so no gap opens between
  // them.
  for (int i = 0; i < tiers; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(tiers);
    const float base = ground - height * (0.12f + 0.8f * f);
    const float top = base - height * 0.34f;
    const float half = w * (1.0f - 0.78f * f);
    const std::array<Point, 5> tier{{{x - half, base},
                                     {x - half * 0.35f, base - height * 0.06f},
                                     {x, top},
                                     {x + half * 0.35f, base - height * 0.06f},
                                     {x + half, base}}};
    fill_polygon(s.canvas, tier, [&](int px, int py) {
      const float dx = (static_cast<float>(px) + 0.5f - x) / std::max(1.0f, half);
      const float jag = hash01(px, py, seed);
      // Ragged tips at the sides.
      if (std::abs(dx) > 0.8f && jag > 0.55f) return -1;
      // Each tier's drooping fringe catches the light; its top lies in the
      // shadow of the tier above.
      const float down = (static_cast<float>(py) - top) / (base - top);
      float t = light * (0.5f - 0.45f * dx) + 0.12f * (jag - 0.5f) + 0.3f * down * down - 0.08f;
      return lit(s, ramp, t, px, py);
    });
  }
}

void draw_cloud(Scene& s, float cx, float cy, float width, Ramp ramp, float brightness,
                std::uint32_t seed) {
  Rng rng{seed};
  const int puffs = 5 + static_cast<int>(width / 18);
  for (int i = 0; i < puffs; ++i) {
    // Puffs sit at the middle of equal slices, and the sine below makes those near the centre up
    // to twice as large as the outer ones. A width of 90 gives 10 puffs.
    const float f = (static_cast<float>(i) + 0.5f) / static_cast<float>(puffs);
    const float px = cx - width * 0.5f + width * f + uniform(rng, -3, 3);
    const float r = width * (0.14f + 0.14f * std::sin(f * 3.14159f)) * uniform(rng, 0.8f, 1.2f);
    const float py = cy - r * 0.5f + uniform(rng, -2, 2);
    fill_ellipse(s.canvas, px, py, r * 1.15f, r, [&](int x, int y) {
      if (static_cast<float>(y) > cy + width * 0.06f) return -1;  // flat underside
      // Measured from the whole cloud, not the puff, so the top-to-bottom shading runs on smoothly
      // across overlapping puffs. Only dxp belongs to the single puff.
      const float dy = (static_cast<float>(y) + 0.5f - (cy - width * 0.2f)) / (width * 0.32f);
      const float dxp = (static_cast<float>(x) + 0.5f - px) / r;
      return tone(ramp, brightness * (0.95f - 0.5f * dy - 0.12f * dxp), x, y);
    });
  }
}

void draw_fortress(Scene& s, float cx, float ground, float sc, Ramp stone, Ramp core, bool ruined) {
  // Everything up to stamp goes into this layer, which is freed on return.
  auto layer = std::make_unique<Layer>();
  auto stone_at = [&](float t) {
    // t is copied because it is a parameter of stone_at and is gone once the shader has been
    // returned. The other captures are locals of draw_fortress, which outlive the fills.
    return [&, t](int x, int y) {
      // Block courses: darker mortar lines every few rows.
      const int row = static_cast<int>(std::floor((static_cast<float>(y) - ground) / (3.0f * sc)));
      // Odd courses shift by 3 of the 7 units in a block's length, so upright joints do not line
      // up. The max calls keep the divisors usable at small scales: at sc = 0.3, 3 * sc truncates
      // to 0.
      const bool mortar =
          ((static_cast<int>(static_cast<float>(y) - ground) %
            std::max(2, static_cast<int>(3 * sc))) == 0) ||
          ((static_cast<int>(static_cast<float>(x) + static_cast<float>(row & 1) * 3 * sc) %
            std::max(3, static_cast<int>(7 * sc))) == 0);
      return lit(s, stone, t - (mortar ? 0.12f : 0.0f) + 0.08f * (hash01(x / 2, y / 2, 9) - 0.5f),
                 x, y);
    };
  };
  auto block = [&](float x0, float x1, float h, float t, bool merlons, std::uint32_t seed) {
    const float top = ground - h * sc;
    // The outline starts bottom left, then bottom right, so the top edge has to be added from
    // right to left or the polygon would cross itself. Positions are in units of sc from cx and
    // the ground.
    std::vector<Point> pts{{cx + x0 * sc, ground}, {cx + x1 * sc, ground}};
    if (ruined) {
      // A broken top edge.
      const int steps = 8;
      for (int i = steps; i >= 0; --i) {
        const float fx = x0 + (x1 - x0) * static_cast<float>(i) / steps;
        const float drop = hash01(i, static_cast<int>(seed), seed) * h * 0.35f * sc;
        pts.push_back({cx + fx * sc, top + drop});
      }
    } else if (merlons) {
      const float mw = 3.0f;
      // The merlon width is stretched to fit a whole number: a tower 20 units wide gets 6 steps of
      // 3.33, alternating between full height and 3 units lower.
      const int n = std::max(2, static_cast<int>((x1 - x0) / mw));
      const float step = (x1 - x0) / static_cast<float>(n);
      for (int i = n; i > 0; --i) {
        const float fa = x0 + step * static_cast<float>(i), fb = fa - step;
        const float hh = (i % 2 == 0) ? 0.0f : 3.0f;
        pts.push_back({cx + fa * sc, top + hh * sc});
        pts.push_back({cx + fb * sc, top + hh * sc});
      }
    } else {
      pts.push_back({cx + x1 * sc, top});
      pts.push_back({cx + x0 * sc, top});
    }
    fill_polygon(*layer, pts, stone_at(t));
  };
  auto spire = [&](float x0, float x1, float base_h, float tip_h, float t) {
    if (ruined) return;
    const std::array<Point, 3> tri{{{cx + x0 * sc, ground - base_h * sc},
                                    {cx + x1 * sc, ground - base_h * sc},
                                    {cx + (x0 + x1) * 0.5f * sc, ground - tip_h * sc}}};
    fill_polygon(*layer, tri, [&, t](int x, int y) {
      const float dx =
          (static_cast<float>(x) - (cx + (x0 + x1) * 0.5f * sc)) / ((x1 - x0) * 0.5f * sc);
      return lit(s, stone, t - 0.25f * dx, x, y);
    });
  };

  // Painted back to front: towers over the curtain wall, then the keep over the space between the
  // inner towers.
  block(-60, 60, 34, 0.42f, true, 1);   // curtain wall
  block(-68, -48, 58, 0.5f, true, 2);   // left tower
  block(48, 68, 58, 0.38f, true, 3);    // right tower
  block(-30, -14, 72, 0.52f, true, 4);  // inner towers
  block(14, 30, 72, 0.4f, true, 5);
  block(-14, 14, 92, 0.46f, false, 6);  // the keep
  spire(-70, -46, 58, 80, 0.5f);
  spire(46, 70, 58, 80, 0.4f);
  spire(-16, 16, 92, 128, 0.45f);
  // Gate.
  fill_ellipse(*layer, cx, ground - 10 * sc, 7 * sc, 10 * sc, [&](int x, int y) {
    return static_cast<float>(y) > ground - 14 * sc ? lit(s, stone, 0.05f, x, y) : -1;
  });
  // The glow and windows below go directly to the canvas, so they have to come after this or the
  // stone would cover them.
  stamp(s.canvas, *layer, kInkBlack);

  if (core.count > 1 && !ruined) {
    // The glowing heart in the keep and lit window slits.
    draw_glow(s, cx, ground - 64 * sc, 26 * sc, core, 0.9f);
    fill_ellipse(s.canvas, cx, ground - 64 * sc, 6 * sc, 7 * sc, [&](int x, int y) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx,
                                 static_cast<float>(y) + 0.5f - (ground - 64 * sc)) /
                      (7 * sc);
      return tone(core, 1.1f - 0.6f * d, x, y);
    });
    for (const auto& [wx, wy] : {std::pair{-58.0f, 40.0f},
                                 {58.0f, 40.0f},
                                 {-22.0f, 55.0f},
                                 {22.0f, 55.0f},
                                 {-22.0f, 40.0f},
                                 {22.0f, 40.0f},
                                 {-40.0f, 20.0f},
                                 {40.0f, 20.0f},
                                 {0.0f, 82.0f}}) {
      fill_rect(s.canvas, static_cast<int>(cx + wx * sc), static_cast<int>(ground - wy * sc),
                static_cast<int>(cx + wx * sc + std::max(1.0f, 1.6f * sc)),
                static_cast<int>(ground - wy * sc + 4 * sc),
                [&](int x, int y) { return tone(core, 0.75f, x, y); });
    }
  }
}

}  // namespace picgen
