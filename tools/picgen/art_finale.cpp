// The final battle's backdrop and the screens between and after the stages:
// victory, the taken pass, the workshop, defeat and the ending.

#include "lettering.h"
#include "pictures.h"
#include "scenery.h"

namespace picgen {

namespace {

// Where "press any key" stands on the screens whose heroes fill the bottom middle.
constexpr int kPromptRight = 262;

// Our banner: green with a cream star, on a pole planted at (x, ground).
void draw_banner(Scene& s, float x, float ground, float height, Ramp cloth, std::uint32_t seed) {
  // Columns left of x are lighter than the rest, which makes the thin pole look round.
  fill_rect(s.canvas, static_cast<int>(x) - 1, static_cast<int>(ground - height),
            static_cast<int>(x) + 1, static_cast<int>(ground),
            [&](int px, int py) { return tone(s.inks.steel, px < x ? 0.8f : 0.4f, px, py); });
  fill_ellipse(s.canvas, x, ground - height - 1, 1.8f, 1.8f,
               [&](int px, int py) { return tone(s.inks.steel, 0.9f, px, py); });
  // The cloth takes its size from the pole: a height of 58 gives a cloth about 32 wide and 18.6
  // high, starting 57 rows above the ground.
  const float top = ground - height + 1, w = height * 0.55f, h = height * 0.32f;
  // The rows scanned reach past the cloth on both sides, because the wave moves it by up to 2.5
  // pixels either way and the droop lowers its free end by 2 more.
  for (int py = static_cast<int>(top - 4); py < static_cast<int>(top + h + 6); ++py)
    for (int px = static_cast<int>(x) + 1; px < static_cast<int>(x + w); ++px) {
      const float u = (static_cast<float>(px) - x) / w;
      // The factor u holds the cloth still at the pole and lets the wave grow to its full 2.5
      // pixels at the free end. The seed only shifts the phase, so two banners fold differently.
      const float wave = std::sin(u * 7 + static_cast<float>(seed)) * 2.5f * u;
      // The pixel is carried back to where it would lie on a flat cloth, so the test against top
      // and h needs no curved outline.
      const float fy = static_cast<float>(py) - wave - u * 2;
      if (fy < top || fy > top + h) continue;
      // The cosine is the slope of the sine wave above, so light and dark follow the folds. Both
      // must keep the same factor 7 and the same seed.
      const float fold = std::cos(u * 7 + static_cast<float>(seed));
      s.canvas.set(px, py, tone(cloth, 0.55f + 0.35f * fold, px, py));
    }
  // The star in the middle of the cloth.
  const float cx = x + w * 0.45f,
              cy = top + h * 0.5f + std::sin(0.45f * 7 + static_cast<float>(seed)) * 2.5f * 0.45f +
                   0.9f;
  // The star's centre sits at u = 0.45 and repeats the cloth's wave and droop for that point (2 *
  // 0.45 = 0.9), so it rides with the folds. A change to the wave above has to be made there too.
  std::array<Point, 10> star;
  // Ten corners, 36 degrees apart, start straight up and alternate between the outer and the inner
  // radius, which gives a five-pointed star.
  for (int i = 0; i < 10; ++i) {
    const float a = -1.5708f + static_cast<float>(i) * 0.6283f;
    const float r = (i % 2 == 0) ? h * 0.34f : h * 0.14f;
    star[static_cast<std::size_t>(i)] = {cx + std::cos(a) * r, cy + std::sin(a) * r};
  }
  fill_polygon(s.canvas, star, [&](int px, int py) { return tone(s.inks.olive, 1.0f, px, py); });
}

// Takes palette entries, so a picture calls it once, along with its other ramps, and hands the
// result to draw_banner.
Ramp banner_ramp(Palette& p) {
  return add_ramp(p, {rgb(16, 60, 24), rgb(40, 130, 50), rgb(130, 210, 110)}, 4);
}

// Little tongues of fire licking up from a wreck.
void flames(Scene& s, float x, float y, float size, std::uint32_t seed) {
  // A fixed seed gives the same flames on each run. Adding or reordering the random draws below
  // changes the shape of the tongues that follow.
  Rng rng{seed};
  for (int i = 0; i < 5; ++i) {
    // The height comes to between 0.96 and 2.08 times size: 4.8 to 10.4 pixels for a size of 5.
    const float fx = x + uniform(rng, -size, size), h = uniform(rng, 0.6f, 1.3f) * size * 1.6f,
                w = size * 0.35f;
    const std::array<Point, 5> tongue{{{fx - w, y},
                                       {fx - w * 0.6f, y - h * 0.5f},
                                       {fx + uniform(rng, -w, w), y - h},
                                       {fx + w * 0.6f, y - h * 0.5f},
                                       {fx + w, y}}};
    // f runs from 0 at the foot to 1 at the tip, so the tongue is brightest where it leaves the
    // wreck and falls to 0.4 at its point.
    fill_polygon(s.canvas, tongue, [&](int px, int py) {
      const float f = (y - static_cast<float>(py)) / h;
      return tone(s.inks.fire, 1.0f - 0.6f * f, px, py);
    });
  }
}

// Scorched ground with embers: dark, cracked, glowing here and there.
void scorched_ground(Scene& s, Ramp ground, Ramp glow, const Ridge& ridge, std::uint32_t seed) {
  fill_below(s, ridge, kScreenHeight, [&](int x, int y, float depth) {
    // The noise runs twice as fast down the screen as across it, which flattens its patches as if
    // the ground were seen at a low angle.
    const float n = fbm(x * 0.06f, y * 0.12f, seed, 4);
    // This is the distance of a second noise field from its middle value. It is near zero only
    // along the contour where the field crosses 0.5, and such contours make thin, winding lines.
    const float crack = std::abs(fbm(x * 0.03f, y * 0.09f, seed + 1, 3) - 0.5f);
    // A crack glows at 0.6 on its centre line and fades to 0.3 at its edge. The other two tests
    // keep cracks off the rim of the ridge and leave gaps along them.
    if (crack < 0.006f && depth > 4 && n > 0.45f)
      return tone(glow, 0.3f + 50 * (0.006f - crack), x, y);
    float t = 0.15f + 0.35f * n + 0.002f * depth;
    // A lighter rim sets the ground off from what lies behind it.
    if (depth < 1.5f) t += 0.2f;
    return lit(s, ground, t, x, y);
  });
  // The embers have a random sequence of their own and start eight rows below the ridge's base,
  // away from the skyline. Two of them may fall on the same pixel.
  Rng rng{seed + 7};
  for (int i = 0; i < 40; ++i) {
    const int x = range(rng, 0, kScreenWidth - 1),
              y = range(rng, static_cast<int>(ridge.base) + 8, kScreenHeight - 1);
    s.canvas.set(x, y, tone(glow, uniform(rng, 0.4f, 0.9f), x, y));
  }
}

// A riveted armour plate, corners cut, shaded as rolled steel: light from the
// top left along its bevel, a dull sheen across the face, a row of rivets
// inset from each edge; `lean` slants it (pixels its top stands right of its foot).
void armour_plate(Scene& s, Ramp metal, int x0, int y0, int x1, int y1, int lean) {
  // The far edges x1 and y1 are exclusive. The height must not be zero, as the slant divides by
  // it.
  const float h = static_cast<float>(y1 - y0), w = static_cast<float>(x1 - x0);
  // Each row slides sideways as a whole. With a lean of 6 and a height of 40 the top row moves 6
  // pixels, the middle one 3 and the lowest none.
  auto shift = [&](int y) {
    return static_cast<int>(std::lround(static_cast<float>(lean) * static_cast<float>(y1 - y) / h));
  };
  constexpr int kCut = 3, kInset = 4, kPitch = 8;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Distances from the left, top, right and bottom edges, each 0 on the border pixel itself.
      // All the tests below work on these, before the slant is applied.
      const int u = x - x0, v = y - y0, ru = x1 - 1 - x, rv = y1 - 1 - y;
      // The smallest count of steps, across plus down, to any of the four corners. Values 0 to 2
      // are cut away, six pixels at each corner, and value 3 becomes the slanting piece of the
      // outline.
      const int corner = std::min({u + v, ru + v, u + rv, ru + rv});
      if (corner < kCut) continue;
      float t;
      if (std::min({u, v, ru, rv}) == 0 || corner == kCut) {
        // A negative shade is a mark for the last step, which then writes plain black instead of a
        // tone of the metal.
        t = -1;  // the outline
      } else if (u == 1 || v == 1 || corner == kCut + 1) {
        t = 0.92f;  // the bevel catching the light
      } else if (ru == 1 || rv == 1) {
        t = 0.08f;
      } else {
        const float fu = static_cast<float>(u) / w, fv = static_cast<float>(v) / h;
        // A soft diagonal band of light: its centre lies 20 % across the plate at the top and
        // reaches 90 % across at the foot.
        const float sheen = std::exp(-std::pow((fu - fv * 0.7f - 0.2f) * 4.5f, 2.0f));
        // The hash depends on the row alone, two rows sharing a value, so it adds faint streaks
        // along the plate. They change the shade by at most 0.03 either way.
        t = 0.26f + 0.32f * sheen - 0.1f * fv + 0.06f * (hash01(0, y / 2, 61) - 0.5f);
      }
      // Rivets: a 2x2 head, lit above left, a shadow below right.
      const bool on_row = v == kInset || rv == kInset + 1;
      // The far sides test kInset + 1 because a head is two pixels deep and its lit line is the
      // upper or left one. The shadow lines tested further down are the other way round for the
      // same reason.
      const bool on_column = u == kInset || ru == kInset + 1;
      // True on the two pixels of each rivet along an edge, counting every 8 pixels from the inset
      // and stopping 4 short of the far end. Counting starts at the left or top, so the gap at the
      // other end varies with the plate's size.
      auto head = [&](int a, int ra) {
        return a >= kInset && ra >= kInset && (a - kInset) % kPitch < 2;
      };
      // On the top row the rivet at u = 12 lights pixels (12, 4) and (13, 4). The shadow test then
      // darkens (13, 5), and (12, 5) keeps the shade of the plate. The shadow comes second so that
      // it wins where both tests hold.
      if ((on_row && head(u, ru)) || (on_column && head(v, rv))) t = 0.98f;
      const bool below_row = v == kInset + 1 || rv == kInset;
      const bool beside_column = u == kInset + 1 || ru == kInset;
      if ((below_row && head(u, ru) && (u - kInset) % kPitch == 1) ||
          (beside_column && head(v, rv) && (v - kInset) % kPitch == 1))
        t = 0.05f;
      s.canvas.set(x + shift(y), y,
                   t < 0 ? kInkBlack : tone(metal, t + 0.4f * light_at(s, x, y), x, y));
    }
}

}  // namespace

void draw_final_battle(Scene& s) {
  Palette& p = s.palette;
  // The drawn scenes of the last stage paint rings and fans in palette
  // indices 1 to 200 and fill the screen with 1 to 20, 14 and 15: entries 16
  // to 127 hold bright ramps for them, in index order, and the picture itself
  // uses entries from 128 on.
  put_ramp(p, 16, {rgb(60, 4, 0), rgb(200, 40, 0), rgb(255, 170, 20), rgb(255, 255, 220)}, 16);
  put_ramp(p, 32, {rgb(4, 10, 60), rgb(20, 120, 200), rgb(120, 230, 255), rgb(240, 255, 255)}, 16);
  put_ramp(p, 48, {rgb(40, 0, 60), rgb(160, 20, 170), rgb(255, 110, 220), rgb(255, 230, 250)}, 16);
  put_ramp(p, 64, {rgb(0, 40, 10), rgb(40, 160, 30), rgb(180, 255, 60), rgb(240, 255, 210)}, 16);
  put_ramp(p, 80, {rgb(60, 30, 0), rgb(190, 130, 20), rgb(255, 220, 80), rgb(255, 250, 220)}, 16);
  put_ramp(p, 96, {rgb(20, 0, 80), rgb(70, 60, 230), rgb(160, 170, 255), rgb(235, 235, 255)}, 16);
  put_ramp(p, 112, {rgb(70, 0, 10), rgb(210, 20, 30), rgb(255, 120, 60), rgb(255, 230, 170)}, 16);
  // The seven ramps above fill 16 to 127 exactly, 7 times 16 entries. This has to come before the
  // first add_unit_inks or add_ramp call, or the picture's own colours would not start at 128.
  p.next_free = 128;
  s.inks = add_unit_inks(p, EnemyLook::burnt, {rgb(130, 110, 190), 0.45f});
  const Ramp sky =
      add_ramp(p, {rgb(2, 2, 10), rgb(10, 8, 30), rgb(30, 12, 44), rgb(70, 16, 40)}, 10);
  const Ramp ground =
      add_ramp(p, {rgb(6, 4, 4), rgb(24, 16, 14), rgb(50, 34, 28), rgb(86, 60, 44)}, 12);
  const Ramp stone =
      add_ramp(p, {rgb(6, 6, 10), rgb(24, 22, 34), rgb(50, 44, 64), rgb(86, 76, 100)}, 8);
  const Ramp core =
      add_ramp(p, {rgb(80, 0, 30), rgb(220, 30, 60), rgb(255, 140, 90), rgb(255, 240, 210)}, 8);
  const Ramp star_ink = add_ramp(p, {rgb(40, 40, 70), rgb(130, 130, 170)}, 3);

  // A dark sky, reddening only low over the citadel on the right.
  const std::array<SkyGlow, 1> glow{{{300, 120, 120, 0.55f}}};
  sky_gradient(s, sky, 0, 160, 0.0f, 0.55f, glow);
  // Dim stars, since the game's text goes over this sky.
  draw_stars(s, 90, 0, 100, star_ink, 4, [&](int x, int y) { return x < 90 || x > 210 || y < 40; });
  // Distant hills in silhouette.
  const Ridge hills{112, 5, 0.015f, 5};
  fill_below(s, hills, 160, [&](int x, int y, float) { return tone(stone, 0.15f, x, y); });
  // The citadel on its rock, its heart glowing.
  const std::array<Point, 6> rock{
      {{236, 200}, {246, 160}, {262, 150}, {320, 148}, {320, 200}, {236, 200}}};
  // This light is for the rock and the fortress. It is taken away again before the field is
  // painted, so the ground in front does not pick up the citadel's glow.
  s.lights.push_back({300, 108, 90, 0.35f});
  fill_polygon(s.canvas, rock, [&](int x, int y) {
    return lit(s, stone, 0.1f + 0.3f * fbm(x * 0.08f, y * 0.08f, 6, 3), x, y);
  });
  draw_fortress(s, 300, 150, 0.65f, stone, core, false);
  s.lights.clear();
  // Scorched ground where the heroes stand.
  const Ridge field{164, 4, 0.02f, 8};
  scorched_ground(s, ground, s.inks.fire, field, 9);
  // The field has just covered the foot of the rock, so the same polygon is drawn once more below
  // row 166. Higher up the function gives -1 instead of a palette index, since the fortress
  // already stands there.
  fill_polygon(s.canvas, rock, [&](int x, int y) {
    return static_cast<float>(y) > 166
               ? lit(s, stone, 0.12f + 0.25f * fbm(x * 0.08f, y * 0.08f, 6, 3), x, y)
               : -1;
  });
  draw_smoke(s, 150, 176, 40, 20, 9, 10, 0.8f);
  // Later drawing covers earlier drawing: the smoke lies behind both heroes and the tank comes in
  // front of the cannon.
  draw_cannon(s, {{44, 172, 1.0f, 1, 0}, 0.24f, 0, false});
  draw_tank(s, {{70, 194, 1.0f, 1, 0}, 0.0f, 0, false});
  // The panel comes last, over whatever the scene has painted in its place.
  draw_command_panel(s, stone);
}

void draw_victory(Scene& s) {
  Palette& p = s.palette;
  // It follows the desert and the forest battle alike: an overcast evening
  // after the fighting, bare churned earth, no sun and nothing of either place.
  s.inks = add_unit_inks(p, EnemyLook::burnt, {rgb(255, 226, 196), 0.12f});
  const Ramp sky =
      add_ramp(p, {rgb(34, 36, 52), rgb(90, 86, 100), rgb(166, 146, 136), rgb(226, 196, 160)}, 12);
  const Ramp earth =
      add_ramp(p, {rgb(22, 16, 12), rgb(58, 44, 32), rgb(102, 80, 56), rgb(152, 124, 86)}, 12);
  const Ramp cloth = banner_ramp(p);

  sky_gradient(s, sky, 0, 150, 0.05f, 1.0f);
  // Low cloud and the smoke of the battle lying over the sky in bands.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      // The noise changes over four times faster down than across, which draws the clouds out into
      // long level bands.
      const float n = fbm(x * 0.01f, y * 0.045f, 8, 4);
      // The cloud thickens with the noise: at 0.62 about half the pixels are covered, and from
      // 0.72 on the dither is asked for full cover. The shade rises from 0.12 at the top to about
      // 0.89 near row 120.
      if (n > 0.52f && dither_on((n - 0.52f) * 5, x, y))
        s.canvas.set(x, y, tone(sky, 0.12f + 0.0065f * static_cast<float>(y), x, y));
    }
  // A far ridge in haze, then the hill the heroes have taken.
  const Ridge far{132, 5, 0.012f, 4};
  fill_below(s, far, 200, [&](int x, int y, float depth) {
    return tone(s.inks.smoke, 0.42f - 0.01f * depth, x, y);
  });
  // The hill is a parabola painted column by column, with its crest near row 104 at x = 112.
  // Without the noise it falls to about row 132 at the left edge and row 199 at the right.
  for (int x = 0; x < kScreenWidth; ++x) {
    const float fx = static_cast<float>(x);
    const float top = 104 + 0.0022f * (fx - 112) * (fx - 112) + 3 * value_noise(fx * 0.05f, 0, 5);
    for (int y = static_cast<int>(top); y < kScreenHeight; ++y) {
      const float depth = static_cast<float>(y) - top;
      // The slope is the derivative of the parabola, 2 * 0.0022 = 0.0044, and has to change with
      // it. It is negative left of the crest, so that side comes out lighter and the right side
      // darker. The effect fades with depth, over some 30 rows.
      const float slope = 0.0044f * (fx - 112);
      float t = 0.5f - 1.1f * slope * std::exp(-depth / 30) +
                0.16f * (fbm(fx * 0.08f, y * 0.2f, 6, 3) - 0.5f) - 0.0015f * depth;
      if (depth < 1.5f) t += 0.25f;
      s.canvas.set(x, y, tone(earth, t, x, y));
    }
  }
  // Shell holes and stones on the slope.
  draw_crater(s, 210, 150, 22);
  draw_crater(s, 40, 166, 26);
  draw_crater(s, 150, 188, 30);
  // Place and width are drawn before a stone can be skipped, so skipping one does not change the
  // stones after it.
  Rng stones{9};
  for (int i = 0; i < 22; ++i) {
    const float x = uniform(stones, 0, 320), y = uniform(stones, 130, 198),
                w = uniform(stones, 1.2f, 3);
    // The hill's curve again, without its noise; the margin of 4 rows makes up for that. Its
    // constants must match those of the hill, or stones would hang in the sky.
    if (y < 104 + 0.0022f * (x - 112) * (x - 112) + 4) continue;
    // A light upper half and a dark lower half make the flat ellipse look like a lump.
    fill_ellipse(s.canvas, x, y, w, w * 0.6f, [&](int px, int py) {
      return tone(earth, static_cast<float>(py) < y ? 0.85f : 0.1f, px, py);
    });
  }
  draw_cannon(s, {{70, 110, 1.0f, 1, 0.12f}, 0.35f, 0, false});
  draw_tank(s, {{96, 128, 1.0f, 1, -0.06f}, 0.05f, 0, false});
  draw_banner(s, 168, 114, 58, cloth, 2);
  // The enemy's wreck at the foot of the hill: a burnt-out hull, its turret
  // torn off and lying askew, too far gone to tell what it was.
  draw_smoke(s, 286, 170, 150, 36, 15, 7, 0.6f);
  draw_crater(s, 284, 197, 60);
  // The parts of the wreck are gathered on a layer of their own and put on the picture in one
  // stamp, so the black passed there applies to the whole wreck and not to each part.
  auto hulk = std::make_unique<Layer>();
  // Makes the shading function for one part of the wreck. The shade t is captured by value because
  // the parameter is gone once burnt returns, while the scene is captured by reference.
  auto burnt = [&](float t) {
    return [&, t](int x, int y) {
      // The soot scales the shade: with t = 0.5 and soot of 0.5 the tone is 0.475. It depends on
      // screen position, so the stains run on from one part to the next.
      const float soot = fbm(static_cast<float>(x) * 0.25f, static_cast<float>(y) * 0.25f, 10, 2);
      return tone(s.inks.enemy, t * (0.45f + soot), x, y);
    };
  };
  const std::array<Point, 5> hull{{{254, 197}, {260, 181}, {302, 177}, {320, 183}, {320, 197}}};
  fill_polygon(*hulk, hull, burnt(0.5f));
  // The deck shares three corners with the hull and is painted over its top edge in a lighter
  // shade.
  const std::array<Point, 4> deck{{{260, 181}, {302, 177}, {320, 183}, {262, 185}}};
  fill_polygon(*hulk, deck, burnt(0.85f));
  const std::array<Point, 4> skirt{{{256, 190}, {320, 189}, {320, 197}, {254, 197}}};
  fill_polygon(*hulk, skirt, burnt(0.25f));
  // The turret, blown off, lies tipped against the hull with its gun bent down.
  const std::array<Point, 5> turret{{{278, 166}, {298, 162}, {306, 170}, {302, 178}, {280, 178}}};
  fill_polygon(*hulk, turret, burnt(0.6f));
  // Two bands meeting at (262, 172) form the bent gun; the second drops more steeply and is
  // darker.
  fill_band(*hulk, {282, 170}, {262, 172}, 2.6f, burnt(0.45f));
  fill_band(*hulk, {262, 172}, {252, 180}, 2.6f, burnt(0.35f));
  stamp(s.canvas, *hulk, kInkBlack);
  // The fires come after the stamp, so they burn in front of the wreck.
  flames(s, 272, 182, 5, 8);
  flames(s, 300, 164, 3, 9);

  LetterStyle style{s.inks.fire, s.inks.fire, kInkBlack, sky.base, 3, 3, 2};
  draw_block_caption(s.canvas, "VICTORY", kScreenWidth / 2.0f, 10, 30, style);
}

void draw_pass_taken(Scene& s) {
  Palette& p = s.palette;
  s.inks = add_unit_inks(p, EnemyLook::burnt, {rgb(255, 226, 200), 0.15f});
  const Ramp sky = add_ramp(
      p, {rgb(70, 90, 150), rgb(150, 160, 200), rgb(240, 190, 170), rgb(255, 220, 190)}, 18);
  const Ramp far = add_ramp(p, {rgb(96, 100, 140), rgb(150, 150, 180), rgb(220, 214, 226)}, 8);
  const Ramp snow = add_ramp(
      p, {rgb(100, 110, 150), rgb(160, 172, 206), rgb(226, 230, 244), rgb(255, 255, 255)}, 18);
  const Ramp rock = add_ramp(p, {rgb(28, 28, 36), rgb(66, 62, 72), rgb(116, 110, 116)}, 8);
  const Ramp fort = add_ramp(p, {rgb(30, 16, 30), rgb(60, 30, 46)}, 3);
  const Ramp core = add_ramp(p, {rgb(160, 20, 30), rgb(255, 110, 70)}, 3);
  const Ramp cloth = banner_ramp(p);

  // The clouds part over the pass; far beyond it, the fortress.
  const std::array<SkyGlow, 1> glow{{{168, 96, 120, 0.25f}}};
  // From here on the picture is painted from far to near, each part covering the foot of the one
  // before it. The glow, the fortress and the gap between the peaks share the middle of the
  // screen.
  sky_gradient(s, sky, 0, 120, 0.0f, 0.95f, glow);
  draw_cloud(s, 70, 30, 80, sky, 0.55f, 11);
  draw_cloud(s, 250, 22, 90, sky, 0.5f, 12);
  const Ridge horizon{104, 3, 0.03f, 13};
  // The distant ground has one flat shade, which keeps it hazy behind the snow.
  fill_below(s, horizon, 130, [&](int x, int y, float) { return tone(far, 0.3f, x, y); });
  // Its foot stands on row 104, the base of the horizon just painted.
  draw_fortress(s, 168, 104, 0.3f, fort, core, false);
  const MountainInks near{rock, snow, 0.6f, 0.3f, 0.95f, 0.6f};
  draw_peak(s, {40, 30, 120}, 150, 62, near, 14);
  draw_peak(s, {300, 20, 130}, 150, 56, near, 15);
  const std::array<Ridge, 3> drifts{
      {{128, 3, 0.02f, 16}, {148, 6, 0.012f, 17}, {172, 6, 0.01f, 18}}};
  draw_drifts(s, drifts, snow, {0.66f, 0.05f, 0.22f, 0.025f, false});
  // The heroes on the pass, the banner planted, the emplacement in ruins behind.
  draw_emplacement(s, {296, 154, 0.8f, -1, 0.08f}, snow);
  draw_smoke(s, 286, 130, 70, 24, 10, 19, 0.5f);
  draw_cannon(s, {{110, 170, 1.0f, 1, 0}, 0.2f, 0, false});
  draw_tank(s, {{150, 190, 1.0f, 1, 0}, 0.03f, 0, false});
  // With a height of 54 the cloth starts at row 123 and hangs about 17 rows deep, to the right of
  // the pole.
  draw_banner(s, 232, 176, 54, cloth, 5);
  Rng rng{21};
  // The snowflakes fall over the landscape and the heroes. The caption and the key prompt come
  // later and so stay free of them.
  for (int i = 0; i < 200; ++i) {
    const int x = range(rng, 0, kScreenWidth - 1), y = range(rng, 0, kScreenHeight - 1);
    s.canvas.set(x, y, tone(snow, uniform(rng, 0.8f, 1.0f), x, y));
  }
  LetterStyle style{s.inks.fire, s.inks.fire, kInkBlack, sky.base, 3, 3, 2};
  draw_block_caption(s.canvas, "VICTORY", kScreenWidth / 2.0f, 6, 30, style);
  draw_key_prompt(s.canvas, kPromptRight, 188, rock.base, snow.top());
}

void draw_workshop(Scene& s) {
  Palette& p = s.palette;
  s.inks = add_unit_inks(p, EnemyLook::burnt, {rgb(255, 214, 160), 0.25f});
  const Ramp brick =
      add_ramp(p, {rgb(24, 12, 10), rgb(70, 32, 24), rgb(130, 64, 44), rgb(190, 120, 80)}, 12);
  const Ramp floor =
      add_ramp(p, {rgb(20, 20, 22), rgb(56, 54, 54), rgb(104, 100, 94), rgb(150, 146, 136)}, 10);
  const Ramp beam = add_ramp(p, {rgb(30, 26, 20), rgb(90, 70, 40), rgb(170, 130, 60)}, 8);
  const Ramp lamp = add_ramp(p, {rgb(120, 80, 30), rgb(255, 210, 120), rgb(255, 250, 220)}, 6);
  const Ramp plate = add_ramp(p,
                              {rgb(22, 26, 32), rgb(70, 78, 88), rgb(128, 136, 146),
                               rgb(190, 196, 202), rgb(244, 248, 252)},
                              12);
  const Ramp night = add_ramp(p, {rgb(8, 10, 30), rgb(30, 40, 80)}, 3);

  // The first two lights share their columns with the hanging lamps drawn further down, so a lamp
  // that moves needs its light moved as well. They are set before the wall because the wall is
  // already shaded by them, and they stay on for the whole picture.
  s.lights = {{100, 50, 130, 0.35f}, {236, 50, 120, 0.3f}, {120, 128, 40, 0.3f}};
  // Brick wall, lamp-lit.
  fill_rect(s.canvas, 0, 0, kScreenWidth, 150, [&](int x, int y) {
    // Bricks are 14 wide and 6 high, with every other row shifted by half a brick. In row 0 the
    // upright joints stand at x = 0 and 14, in row 1 at x = 7 and 21.
    const int row = y / 6;
    const bool mortar = y % 6 == 0 || (x + (row & 1) * 7) % 14 == 0;
    // The hash takes the brick's column and row, not the pixel, so each brick has one shade,
    // between 0.22 and 0.34 before the wall darkens away from row 60.
    const float n = hash01((x + (row & 1) * 7) / 14, row, 3);
    return lit(
        s, brick,
        (mortar ? 0.08f : 0.22f + 0.12f * n) - 0.0015f * std::abs(static_cast<float>(y) - 60), x,
        y);
  });
  // A window onto the night, with bars.
  fill_rect(s.canvas, 140, 40, 196, 92,
            [&](int x, int y) { return tone(night, 0.3f + 0.01f * (y - 40), x, y); });
  for (int x : {140, 158, 177, 195}) fill_rect(s.canvas, x, 40, x + 2, 92, solid(beam.at(1)));
  for (int y : {40, 66, 91}) fill_rect(s.canvas, 140, y, 197, y + 2, solid(beam.at(1)));
  // The tool board with spanners, a hammer and a saw.
  fill_rect(s.canvas, 236, 48, 312, 108, [&](int x, int y) {
    return lit(s, beam, ((x % 6 == 0) && (y % 6 == 0)) ? 0.1f : 0.45f, x, y);
  });
  // The spanners grow by 4 pixels from one to the next, their feet at rows 84, 88, 92 and 96.
  for (int i = 0; i < 4; ++i) {
    const float x = 246 + static_cast<float>(i) * 9;
    fill_band(s.canvas, {x, 58}, {x, 84 + static_cast<float>(i) * 4}, 2.2f,
              [&](int px, int py) { return lit(s, s.inks.steel, 0.7f, px, py); });
    fill_ellipse(s.canvas, x, 58, 3.2f, 3.2f,
                 [&](int px, int py) { return lit(s, s.inks.steel, 0.75f, px, py); });
    // A smaller ellipse in the board's own shade is laid over the head and reads as the opening of
    // the jaws.
    fill_ellipse(s.canvas, x, 57, 1.2f, 1.6f,
                 [&](int px, int py) { return lit(s, beam, 0.45f, px, py); });
  }
  fill_band(s.canvas, {290, 58}, {290, 98}, 2.5f,
            [&](int px, int py) { return lit(s, beam, 0.85f, px, py); });
  fill_rect(s.canvas, 283, 55, 298, 62,
            [&](int px, int py) { return lit(s, s.inks.steel, 0.5f, px, py); });
  const std::array<Point, 4> saw{{{300, 56}, {306, 56}, {306, 100}, {302, 96}}};
  // Every third row is darker, which suggests the teeth.
  fill_polygon(s.canvas, saw, [&](int px, int py) {
    return lit(s, s.inks.steel, py % 3 == 0 ? 0.4f : 0.8f, px, py);
  });
  // The ceiling beam, below the caption, with the hoist, its chain and a new
  // armour plate; two more plates lean against the wall.
  fill_rect(s.canvas, 0, 24, kScreenWidth, 34,
            [&](int x, int y) { return lit(s, beam, y < 26 || y > 31 ? 0.7f : 0.3f, x, y); });
  fill_rect(s.canvas, 92, 34, 112, 41,
            [&](int x, int y) { return lit(s, s.inks.steel, 0.4f, x, y); });
  // Links sit three rows apart and y / 3 % 2 moves every second one a pixel to the right. The
  // chain ends about row 92, where the two slings begin.
  for (int y = 41; y < 92; y += 3) {
    fill_rect(s.canvas, 100 + (y / 3 % 2), y, 103 + (y / 3 % 2), y + 2,
              [&](int x, int yy) { return lit(s, s.inks.steel, 0.6f, x, yy); });
  }
  // The slings run from the chain's end to (77, 101) and (125, 101), just inside the top corners
  // of the plate that hangs below.
  for (int side : {-1, 1})
    draw_line(s.canvas, 101, 92, 101 + side * 24, 101,
              [&](int x, int y) { return lit(s, s.inks.steel, (x + y) % 2 ? 0.7f : 0.35f, x, y); });

  // Hanging lamps with their cones of light.
  for (float lx : {100.0f, 236.0f}) {
    // The cone's half width is 6 at row 44 and grows by half a pixel a row to 58.5 at row 149, so
    // the 60 columns scanned on each side are enough.
    for (int y = 44; y < 150; ++y)
      for (int x = static_cast<int>(lx) - 60; x < static_cast<int>(lx) + 60; ++x) {
        const float spread = (static_cast<float>(y) - 44) * 0.5f + 6;
        const float d = std::abs(static_cast<float>(x) - lx) / spread;
        // About a fifth of the pixels are lit on the axis and none at the edge, so the wall shows
        // through the light.
        if (d < 1 && dither_on(0.22f * (1 - d), x, y)) s.canvas.set(x, y, tone(lamp, 0.3f, x, y));
      }
    draw_line(s.canvas, static_cast<int>(lx), 34, static_cast<int>(lx), 38, solid(kInkBlack));
    const std::array<Point, 4> shade{{{lx - 3, 38}, {lx + 3, 38}, {lx + 9, 44}, {lx - 9, 44}}};
    fill_polygon(s.canvas, shade, [&](int x, int y) {
      return tone(beam, 0.4f + 0.2f * (static_cast<float>(x) < lx ? 1 : 0), x, y);
    });
    fill_ellipse(s.canvas, lx, 44, 4, 2, solid(lamp.top()));
  }
  // The hanging plate stands straight; the two others lean and overlap. Their feet reach row 151,
  // and the floor, painted next from row 150, covers the last two rows.
  armour_plate(s, plate, 74, 101, 130, 123, 0);
  armour_plate(s, plate, 202, 112, 230, 152, 6);
  armour_plate(s, s.inks.olive, 222, 118, 246, 152, 5);
  // Concrete floor with oil stains.
  fill_rect(s.canvas, 0, 150, kScreenWidth, kScreenHeight, [&](int x, int y) {
    const float n = fbm(x * 0.05f, y * 0.15f, 30, 3);
    float t = 0.35f + 0.25f * n + 0.004f * (static_cast<float>(y) - 150);
    // Where a second noise field is high the floor darkens into a stain. The fixed shade for row
    // 150 comes after it, so the edge along the wall stays unbroken.
    if (fbm(x * 0.03f, y * 0.09f, 31, 3) > 0.64f) t -= 0.25f;
    if (y == 150) t = 0.7f;
    return lit(s, floor, t, x, y);
  });
  // Oil drums and a workbench.
  for (float dx : {8.0f, 26.0f}) {
    fill_rect(s.canvas, static_cast<int>(dx), 124, static_cast<int>(dx) + 16, 156,
              [&](int x, int y) {
                // The drum is brightest a third of the way across, at 0.75, and falls to about
                // 0.36 at its right side, which makes it look round. Rows 130 and 148 are its
                // darker hoops.
                const float u = (static_cast<float>(x) - dx) / 16;
                float t = 0.75f - 0.6f * std::abs(u - 0.35f);
                if (y == 130 || y == 148) t -= 0.2f;
                return lit(s, s.inks.marking, t, x, y);
              });
  }
  fill_rect(s.canvas, 246, 118, 318, 124,
            [&](int x, int y) { return lit(s, beam, y == 118 ? 0.9f : 0.55f, x, y); });
  for (int x : {250, 312})
    fill_rect(s.canvas, x, 124, x + 4, 160,
              [&](int px, int py) { return lit(s, beam, 0.35f, px, py); });
  fill_rect(s.canvas, 262, 110, 278, 118,
            [&](int x, int y) { return lit(s, s.inks.steel, y < 112 ? 0.8f : 0.45f, x, y); });

  // The heroes under repair.
  draw_tank(s, {{40, 182, 1.15f, 1, 0}, 0.0f, 0, false});
  draw_cannon(s, {{200, 178, 1.1f, 1, 0}, 0.12f, 0, false});
  // A toolbox and a spanner on the floor.
  fill_rect(s.canvas, 150, 176, 178, 188,
            [&](int x, int y) { return lit(s, s.inks.marking, y < 179 ? 0.95f : 0.55f, x, y); });
  fill_rect(s.canvas, 160, 172, 168, 176,
            [&](int x, int y) { return lit(s, s.inks.steel, 0.3f, x, y); });
  fill_band(s.canvas, {254, 194}, {276, 190}, 2.2f,
            [&](int x, int y) { return lit(s, s.inks.steel, 0.8f, x, y); });
  // The first image ends here. What follows goes to s.canvas alone, unless it is drawn on both
  // canvases as the words are.
  keyframe(s);
  // Welding on the tank's hull: the arc and its sparks.
  draw_glow(s, 112, 162, 18, lamp, 1.0f);
  draw_sparks(s, 112, 168, 22, 90, 40);
  // The white core is painted last, so neither the glow nor the sparks cover it.
  fill_ellipse(s.canvas, 112, 162, 2.5f, 2.5f, solid(kInkWhite));
  // The words go on the base image as well, so the welding's image stays small.
  const LetterStyle style{lamp, beam, kInkBlack, brick.base, 2, 2, 1};
  // The first image can be reached through s.keyframes only once keyframe has been called. Both
  // canvases must get the same words at the same place, or the text would count as a change
  // between the two images.
  for (Canvas* c : {s.keyframes.front().get(), &s.canvas}) {
    draw_block_caption(*c, "REPAIRED AND UPGRADED", kScreenWidth / 2.0f, 5, 14, style);
    draw_key_prompt(*c, kScreenWidth / 2, 189, lamp.top(), kInkBlack);
  }
}

void draw_defeat(Scene& s) {
  Palette& p = s.palette;
  s.inks = add_unit_inks(p, EnemyLook::burnt, {rgb(255, 110, 90), 0.4f});
  const Ramp sky = add_ramp(
      p, {rgb(24, 2, 4), rgb(90, 8, 12), rgb(170, 24, 20), rgb(236, 84, 30), rgb(255, 160, 70)},
      24);
  const Ramp ground =
      add_ramp(p, {rgb(8, 4, 4), rgb(30, 14, 12), rgb(64, 32, 24), rgb(110, 56, 36)}, 12);
  const Ramp hills = add_ramp(p, {rgb(20, 4, 6), rgb(50, 10, 12)}, 3);

  const std::array<SkyGlow, 1> glow{{{200, 130, 110, 0.2f}}};
  sky_gradient(s, sky, 0, 150, 0.0f, 1.0f, glow);
  const Ridge far{126, 8, 0.012f, 3};
  fill_below(s, far, 160, [&](int x, int y, float) { return tone(hills, 0.4f, x, y); });
  // Enemy silhouettes on the skyline, moving on.
  for (float ex : {236.0f, 268.0f, 296.0f}) {
    fill_rect(s.canvas, static_cast<int>(ex), 116, static_cast<int>(ex) + 20, 124,
              solid(hills.base));
    fill_rect(s.canvas, static_cast<int>(ex) + 5, 111, static_cast<int>(ex) + 14, 116,
              solid(hills.base));
    fill_rect(s.canvas, static_cast<int>(ex) - 8, 113, static_cast<int>(ex) + 5, 115,
              solid(hills.base));
  }
  // The tall smoke goes in before the ground, which then covers its foot.
  draw_smoke(s, 60, 150, 140, 50, 18, 4, 0.85f);
  draw_smoke(s, 196, 160, 150, 60, 20, 5, 0.8f);
  const Ridge field{150, 4, 0.02f, 6};
  scorched_ground(s, ground, s.inks.fire, field, 7);
  draw_crater(s, 250, 186, 40);
  draw_crater(s, 30, 196, 30);
  // The firelight is set after the ground and the craters are painted and cleared after the
  // heroes, so it falls on the two of them alone.
  s.lights = {{150, 170, 70, 0.25f}};
  // The last field is true for both heroes here and false on the other screens of this group.
  draw_cannon(s, {{70, 178, 1.1f, 1, 0.3f}, 0.2f, 0, true});
  draw_tank(s, {{120, 192, 1.15f, 1, -0.1f}, 0.0f, 0, true});
  s.lights.clear();
  // The flames come after the heroes and burn in front of them; the last smoke then drifts over
  // the fire at x = 160.
  flames(s, 160, 166, 6, 8);
  flames(s, 70, 160, 5, 9);
  draw_smoke(s, 160, 158, 30, 10, 8, 10, 0.9f);
  LetterStyle style{sky, s.inks.smoke, kInkBlack, hills.base, 3, 3, 2};
  draw_block_caption(s.canvas, "DEFEAT", kScreenWidth / 2.0f, 12, 30, style);
  draw_key_prompt(s.canvas, kPromptRight, 188, sky.top(), kInkBlack);
}

void draw_ending(Scene& s) {
  Palette& p = s.palette;
  s.inks = add_unit_inks(p, EnemyLook::burnt, {rgb(255, 210, 170), 0.25f});
  const Ramp sky = add_ramp(p,
                            {rgb(16, 24, 70), rgb(80, 70, 140), rgb(200, 110, 130),
                             rgb(250, 170, 110), rgb(255, 226, 150)},
                            28);
  const Ramp sun = add_ramp(p, {rgb(255, 190, 90), rgb(255, 250, 220)}, 4);
  const Ramp stone = add_ramp(p, {rgb(20, 14, 24), rgb(56, 40, 50), rgb(100, 72, 70)}, 8);
  const Ramp ground =
      add_ramp(p, {rgb(24, 18, 20), rgb(70, 50, 40), rgb(130, 96, 64), rgb(196, 150, 96)}, 12);
  const Ramp cloth = banner_ramp(p);

  // Sunrise behind the fallen fortress.
  const float sun_x = 160, sun_y = 128;
  const std::array<SkyGlow, 1> glow{{{sun_x, sun_y, 140, 0.35f}}};
  sky_gradient(s, sky, 0, 150, 0.0f, 0.95f, glow);
  // Rays fanning up from the sun.
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      // The sine of 14 times the angle gives 14 rays around the full circle, about half of them
      // above the horizon, each filling roughly a third of its sector. The dither lights a quarter
      // of the pixels in a ray, so the sky stays visible.
      const float a = std::atan2(static_cast<float>(y) - sun_y, static_cast<float>(x) - sun_x);
      if (std::sin(a * 14) > 0.55f && dither_on(0.25f, x, y))
        s.canvas.set(x, y, tone(sky, 0.95f, x, y));
    }
  // The disc covers the point where the rays meet. Its shade is above 1 down to row 120 and then
  // drops by 0.03 a row, to 0.76 at the centre.
  fill_ellipse(s.canvas, sun_x, sun_y, 22, 22, [&](int x, int y) {
    return tone(sun, 1.3f - 0.03f * (static_cast<float>(y) - 110), x, y);
  });
  // The ruined form is asked for by the last argument, and an empty ramp stands where the other
  // scenes pass the colours of the glowing heart.
  draw_fortress(s, 236, 142, 0.85f, stone, Ramp{}, true);
  draw_smoke(s, 210, 110, 60, 30, 10, 3, 0.4f);
  draw_smoke(s, 262, 100, 50, 24, 8, 4, 0.4f);
  const Ridge field{142, 3, 0.02f, 5};
  fill_below(s, field, kScreenHeight, [&](int x, int y, float depth) {
    float t = 0.3f + 0.3f * fbm(x * 0.05f, y * 0.15f, 6, 3) + 0.003f * depth;
    if (depth < 1.5f) t += 0.3f;
    return tone(ground, t, x, y);
  });
  draw_banner(s, 262, 100, 40, cloth, 7);
  draw_cannon(s, {{44, 176, 1.1f, 1, 0}, 0.3f, 0, false});
  draw_tank(s, {{78, 194, 1.1f, 1, 0}, 0.05f, 0, false});
  draw_key_prompt(s.canvas, kPromptRight, 188, sun.top(), kInkBlack);
  // The first image is complete here, key prompt included; only the lettering is added after it.
  keyframe(s);

  // THE END in gold: its ramps come with the last image's own colour table.
  s.late_entries_from = p.next_free;
  const Ramp gold_top =
      add_ramp(p, {rgb(70, 36, 6), rgb(180, 120, 30), rgb(252, 214, 96), rgb(255, 252, 220)}, 14);
  const Ramp gold_low =
      add_ramp(p, {rgb(50, 20, 4), rgb(150, 70, 20), rgb(240, 170, 60), rgb(255, 230, 170)}, 14);
  constexpr std::string_view kWords = "THE END";
  const float height = 36;
  // The width is measured at the same height the words are drawn at; otherwise they would not come
  // out centred.
  const float width = block_text_width(kWords, height);
  LetterStyle style{gold_top, gold_low, kInkBlack, stone.base, 3, 3, 2};
  draw_block_text(s.canvas, kWords, (kScreenWidth - width) / 2, 14, height, style);
}

}  // namespace picgen
