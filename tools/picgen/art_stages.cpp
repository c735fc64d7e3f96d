// Stages 1 to 3: the battle screen and the seven action scenes of each.
// Every scene of a stage shares its backdrop and cast; the action is drawn
// in the lower third and on the right, so the battle screen's top left stays
// calm for the game's text.

#include "lettering.h"
#include "pictures.h"
#include "scenery.h"

namespace picgen {

namespace {

struct StageRamps {
  Ramp sky, far, ground, detail, mist, spray, caption;
};

struct Cast {
  CannonPose cannon;
  TankPose tank;
  Frame enemy;
  Point target;  // middle of the enemy, where shots land
};

bool tank_fires(Moment m) {
  return m == Moment::tank_attack || m == Moment::tank_special || m == Moment::combo;
}
bool cannon_fires(Moment m) {
  return m == Moment::cannon_attack || m == Moment::cannon_special || m == Moment::combo;
}

Cast cast_for(int stage, Moment m) {
  Cast c;
  c.cannon.frame = {46, 167, 1.0f, 1, 0};
  c.tank.frame = {74, 190, 1.0f, 1, 0};
  if (cannon_fires(m)) c.cannon.recoil = 4;
  if (m == Moment::cannon_special) c.cannon.elevation = 0.8f;
  if (tank_fires(m)) c.tank.recoil = 3;
  switch (stage) {
    case 1:
      c.enemy = {304, 183, 1.0f, -1, 0};
      c.target = {272, 166};
      break;
    case 2:
      c.enemy = {306, 181, 1.0f, -1, 0};
      c.target = {270, 164};
      break;
    default:
      c.enemy = {300, 158, 1.0f, -1, 0};
      c.target = {290, 140};
      c.tank.elevation = 0.06f;
      break;
  }
  return c;
}

Muzzle enemy_muzzle(int stage, const Cast& c) {
  if (stage == 1) return armoured_car_muzzle(c.enemy, false);
  if (stage == 2) return enemy_tank_muzzle(c.enemy, 0.0f);
  return emplacement_muzzle(c.enemy);
}

// ---- Palettes -------------------------------------------------------------

StageRamps stage_palette(Scene& s, int stage, float flash) {
  Palette& p = s.palette;
  StageRamps r;
  switch (stage) {
    case 1:  // desert at noon
      s.inks = add_unit_inks(p, EnemyLook::desert_sand, {rgb(255, 236, 200), 0.15f});
      r.sky = add_ramp(
          p, {rgb(92, 146, 204), rgb(146, 186, 224), rgb(214, 222, 222), rgb(236, 232, 214)}, 18);
      r.far = add_ramp(p, {rgb(168, 150, 164), rgb(196, 178, 178), rgb(222, 206, 190)}, 6);
      r.ground = add_ramp(p,
                          {rgb(92, 50, 24), rgb(156, 98, 46), rgb(212, 158, 90), rgb(242, 212, 146),
                           rgb(255, 242, 204)},
                          24);
      r.detail = add_ramp(
          p, {rgb(70, 40, 26), rgb(150, 104, 66), rgb(214, 176, 122), rgb(240, 222, 180)}, 10);
      r.mist = add_ramp(p, {rgb(220, 200, 170), rgb(250, 236, 210)}, 3);
      r.spray = r.ground;
      break;
    case 2:  // forest at dusk
      s.inks = add_unit_inks(p, EnemyLook::forest_grey, {rgb(196, 150, 196), 0.3f});
      r.sky = add_ramp(
          p,
          {rgb(14, 18, 48), rgb(44, 34, 84), rgb(112, 58, 98), rgb(196, 92, 84), rgb(240, 150, 84)},
          22);
      r.far = add_ramp(p, {rgb(34, 28, 60), rgb(54, 44, 80), rgb(82, 66, 100)}, 4);
      r.ground = add_ramp(
          p, {rgb(8, 10, 8), rgb(26, 32, 22), rgb(52, 58, 36), rgb(96, 92, 60), rgb(170, 130, 80)},
          14);
      r.detail = add_ramp(
          p,
          {rgb(4, 10, 10), rgb(14, 32, 28), rgb(32, 64, 46), rgb(80, 112, 64), rgb(214, 170, 96)},
          16);
      r.mist = add_ramp(p, {rgb(86, 72, 110), rgb(128, 104, 138), rgb(170, 134, 156)}, 4);
      r.spray = add_ramp(p, {rgb(30, 24, 16), rgb(90, 70, 40), rgb(160, 120, 70)}, 5);
      break;
    default:  // snow pass under a grey-blue sky
      s.inks = add_unit_inks(p, EnemyLook::snow_concrete, {rgb(206, 218, 255), 0.2f});
      r.sky = add_ramp(
          p, {rgb(78, 90, 122), rgb(124, 138, 168), rgb(170, 180, 202), rgb(192, 200, 216)}, 16);
      r.far = add_ramp(
          p, {rgb(92, 102, 134), rgb(130, 142, 172), rgb(176, 186, 210), rgb(214, 220, 234)}, 10);
      r.ground = add_ramp(p,
                          {rgb(84, 98, 136), rgb(136, 152, 190), rgb(196, 206, 228),
                           rgb(236, 240, 250), rgb(255, 255, 255)},
                          22);
      r.detail = add_ramp(
          p, {rgb(28, 28, 36), rgb(62, 60, 70), rgb(104, 102, 112), rgb(150, 150, 160)}, 9);
      r.mist = add_ramp(p, {rgb(180, 190, 212), rgb(222, 228, 240)}, 3);
      r.spray = r.ground;
      break;
  }
  (void)flash;
  r.caption = add_ramp(p, {rgb(150, 84, 16), rgb(255, 204, 80), rgb(255, 250, 214)}, 6);
  return r;
}

// ---- Backdrops ----------------------------------------------------------------

void desert_backdrop(Scene& s, const StageRamps& r) {
  // The noon sun, far to the right above the outpost.
  const std::array<SkyGlow, 1> sun{{{292, 22, 34, 0.8f}}};
  sky_gradient(s, r.sky, 0, 106, 0.0f, 1.0f, sun);
  fill_ellipse(s.canvas, 292, 22, 8, 8, solid(kInkWhite));
  // Hazy mesas on the horizon.
  const std::array<Point, 6> mesa_a{
      {{14, 101}, {30, 91}, {42, 89}, {92, 89}, {104, 93}, {124, 101}}};
  const std::array<Point, 6> mesa_b{
      {{150, 101}, {166, 94}, {176, 93}, {214, 93}, {226, 96}, {240, 101}}};
  for (auto mesa : {std::span<const Point>(mesa_a), std::span<const Point>(mesa_b)})
    fill_polygon(s.canvas, mesa, [&](int, int y) { return r.far.at(y < 91 ? 4 : 2); });
  // Dunes, far to near; the farthest band stays soft.
  const Ridge far_band{102, 2.5f, 0.02f, 11};
  fill_below(s, far_band, kScreenHeight, [&](int x, int y, float depth) {
    return tone(r.ground, 0.7f - 0.008f * depth, x, y);
  });
  const std::array<Ridge, 3> dunes{
      {{116, 7, 0.012f, 12}, {138, 11, 0.010f, 13}, {166, 10, 0.008f, 14}}};
  draw_drifts(s, dunes, r.ground, {0.56f, 0.06f, 0.34f, 0.035f, true});
  // The desert outpost: an adobe tower and wall at the right, a red flag.
  auto adobe = [&](float t) {
    return [&, t](int x, int y) {
      return lit(s, r.detail, t + 0.08f * (hash01(x / 2, y / 3, 21) - 0.5f), x, y);
    };
  };
  fill_rect(s.canvas, 262, 88, 320, 108, adobe(0.5f));
  for (int x = 262; x < 320; x += 8) fill_rect(s.canvas, x, 84, x + 4, 88, adobe(0.6f));
  fill_rect(s.canvas, 282, 58, 302, 108, adobe(0.62f));
  fill_rect(s.canvas, 296, 58, 302, 108, adobe(0.35f));
  for (int x = 280; x < 304; x += 6) fill_rect(s.canvas, x, 53, x + 3, 58, adobe(0.72f));
  fill_rect(s.canvas, 288, 68, 292, 76, solid(s.inks.track.base));
  fill_rect(s.canvas, 268, 96, 276, 108, solid(s.inks.track.base));
  draw_line(s.canvas, 292, 52, 292, 38, solid(s.inks.track.at(2)));
  const std::array<Point, 3> flag{{{293, 38}, {305, 41}, {293, 45}}};
  fill_polygon(s.canvas, flag, [&](int x, int y) { return tone(s.inks.marking, 0.8f, x, y); });
  // Scattered stones in the near sand.
  Rng rng{77};
  for (int i = 0; i < 18; ++i) {
    const float x = uniform(rng, 0, 320), y = uniform(rng, 150, 198), w = uniform(rng, 1.5f, 4);
    fill_ellipse(s.canvas, x, y, w, w * 0.6f,
                 [&](int px, int py) { return tone(r.detail, py < y ? 0.55f : 0.15f, px, py); });
  }
}

void forest_backdrop(Scene& s, const StageRamps& r, bool splintered) {
  sky_gradient(s, r.sky, 0, 106, 0.0f, 1.0f);
  draw_stars(s, 24, 0, 40, r.mist, 202, [&](int, int y) { return y < 40; });
  // A thin moon over the right-hand trees.
  fill_ellipse(s.canvas, 286, 20, 7, 7, solid(kInkWhite));
  fill_ellipse(s.canvas, 289, 18, 6.5f, 6.5f,
               [&](int x, int y) { return tone(r.sky, y * 0.01f, x, y); });
  // Far treeline of pine tips.
  for (int x = 0; x < kScreenWidth; ++x) {
    const float fx = static_cast<float>(x);
    const float period = 7;
    const float phase = std::fmod(fx + 40, period) / period;
    const float tip = (1 - std::abs(2 * phase - 1)) *
                      (4 + 6 * hash01(static_cast<int>((fx + 40) / period), 0, 8));
    const float top = 100 - 3 * value_noise(fx * 0.02f, 0, 6) - tip;
    for (int y = static_cast<int>(top); y < 112; ++y)
      s.canvas.set(x, y, tone(r.far, 0.35f + 0.02f * (y - top), x, y));
  }
  // Mist lying over the treeline's foot.
  for (int y = 102; y < 118; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const float c = (1 - std::abs(static_cast<float>(y) - 110) / 8) *
                      (0.35f + 0.4f * fbm(x * 0.02f, y * 0.08f, 31, 3));
      if (dither_on(c, x, y)) s.canvas.set(x, y, tone(r.mist, 0.4f, x, y));
    }
  // Forest floor.
  const Ridge floor{108, 2, 0.02f, 44};
  fill_below(s, floor, kScreenHeight, [&](int x, int y, float depth) {
    const float n = fbm(x * 0.05f, y * 0.1f, 45, 3);
    return lit(s, r.ground, 0.18f + 0.25f * n + 0.0012f * depth + (depth < 1 ? 0.1f : 0.0f), x, y);
  });
  // Middle-distance pines, tops below the text area.
  Rng rng{55};
  for (int i = 0; i < 9; ++i) {
    const float x = 140 + static_cast<float>(i) * 14 + uniform(rng, -4, 4);
    const float ground = 124 + uniform(rng, 0, 10);
    const float h = std::min(ground - 104, uniform(rng, 14, 26));
    draw_pine(s, x, ground, h, h * 0.36f, r.detail, 0.28f, 60 + static_cast<std::uint32_t>(i));
  }
  // Low ground mist between the units and the trees.
  for (int y = 126; y < 150; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const float c =
          (1 - std::abs(static_cast<float>(y) - 138) / 12) * 0.4f * fbm(x * 0.03f, y * 0.1f, 61, 3);
      if (dither_on(c, x, y)) s.canvas.set(x, y, tone(r.mist, 0.2f, x, y));
    }
  // Tall dark pines on the right; the enemy stands between them.
  if (!splintered) draw_pine(s, 214, 158, 52, 19, r.detail, 0.36f, 71);
  draw_pine(s, 292, 170, 166, 34, r.detail, 0.42f, 72);
  draw_pine(s, 322, 198, 196, 40, r.detail, 0.38f, 73);
}

void snow_backdrop(Scene& s, const StageRamps& r) {
  sky_gradient(s, r.sky, 0, 106, 0.15f, 1.0f);
  // The floor of the valley in haze, where the foothills leave gaps above the snowfield.
  fill_rect(s.canvas, 0, 106, kScreenWidth, 118,
            [&](int x, int y) { return tone(r.far, 0.62f + 0.02f * (y - 106), x, y); });
  // Soft bands of overcast.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const float n = fbm(x * 0.008f, y * 0.05f, 81, 3);
      if (n > 0.56f && dither_on((n - 0.56f) * 4, x, y))
        s.canvas.set(x, y, tone(r.sky, 0.1f + y * 0.008f, x, y));
    }
  // Distant peaks, hazy and soft; then nearer ones with more bite.
  const MountainInks far{r.far, r.far, 0.45f, 0.3f, 0.9f, 0.7f, 0.0f};
  const std::array<Peak, 6> distant{
      {{20, 58, 46}, {84, 44, 52}, {150, 62, 40}, {204, 50, 50}, {262, 40, 56}, {318, 56, 44}}};
  for (std::size_t i = 0; i < distant.size(); ++i)
    draw_peak(s, distant[i], 106, distant[i].top + 22, far, 82 + static_cast<std::uint32_t>(i));
  const MountainInks foothill{r.far, r.ground, 0.3f, 0.15f, 0.72f, 0.55f, 0.0f};
  const std::array<Peak, 3> nearer{{{-10, 96, 60}, {120, 100, 40}, {232, 98, 52}}};
  for (std::size_t i = 0; i < nearer.size(); ++i)
    draw_peak(s, nearer[i], 116, nearer[i].top + 8, foothill, 90 + static_cast<std::uint32_t>(i));
  const MountainInks near{r.detail, r.ground, 0.62f, 0.3f, 0.9f, 0.55f};
  // Snowfields of the pass, lit from the left.
  const std::array<Ridge, 3> drifts{
      {{110, 3, 0.015f, 84}, {134, 6, 0.011f, 85}, {164, 7, 0.009f, 86}}};
  draw_drifts(s, drifts, r.ground, {0.66f, 0.05f, 0.22f, 0.025f, false});
  // The rock mass on the right with the emplacement's ledge.
  draw_peak(s, {340, 6, 120}, 200, 70, near, 94);
  const std::array<Point, 5> ledge{{{236, 166}, {246, 157}, {320, 155}, {320, 166}, {250, 170}}};
  fill_polygon(s.canvas, ledge,
               [&](int x, int y) { return lit(s, r.ground, y < 159 ? 0.95f : 0.55f, x, y); });
  const std::array<Point, 5> cliff_foot{
      {{236, 166}, {250, 170}, {320, 166}, {320, 200}, {222, 200}}};
  fill_polygon(s.canvas, cliff_foot, [&](int x, int y) {
    return lit(s, r.detail, 0.3f + 0.3f * fbm(x * 0.1f, y * 0.1f, 95, 3) - 0.004f * (y - 166), x,
               y);
  });
  // Rocks in the snowfield.
  Rng rng{88};
  for (int i = 0; i < 7; ++i) {
    const float x = uniform(rng, 110, 230), y = uniform(rng, 150, 196), w = uniform(rng, 3, 8);
    fill_ellipse(s.canvas, x, y, w, w * 0.55f, [&](int px, int py) {
      if (static_cast<float>(py) < y - w * 0.3f) return tone(r.ground, 0.9f, px, py);
      return tone(r.detail, 0.2f + 0.4f * hash01(px / 2, py / 2, 89), px, py);
    });
  }
}

// Snow falling over the lower part and the right-hand side of the scene.
void snowfall(Scene& s, const StageRamps& r, std::uint32_t seed) {
  Rng rng{seed};
  for (int i = 0; i < 260; ++i) {
    const int x = range(rng, 0, kScreenWidth - 1), y = range(rng, 0, kScreenHeight - 1);
    if (x < 256 && y < 108) continue;
    s.canvas.set(x, y, tone(r.ground, uniform(rng, 0.75f, 1.0f), x, y));
    if (uniform(rng, 0, 1) < 0.3f) s.canvas.set(x + 1, y, tone(r.ground, 0.85f, x, y));
  }
}

// Shakes the picture: bands of rows slide sideways, as under heavy fire.
void shake(Scene& s, std::uint32_t seed) {
  Rng rng{seed};
  Canvas before = s.canvas;
  int y = 0;
  while (y < kScreenHeight) {
    const int band = range(rng, 6, 22), dx = range(rng, -4, 4);
    for (int yy = y; yy < std::min(kScreenHeight, y + band); ++yy)
      for (int x = 0; x < kScreenWidth; ++x) s.canvas.set(x, yy, before.get(x - dx, yy));
    y += band;
  }
}

// ---- Action ----------------------------------------------------------------------

// A hit: fireball, a little smoke and what the ground throws up.
void impact(Scene& s, const StageRamps& r, Point at, float size, std::uint32_t seed) {
  draw_spray(s, at.x, at.y + size * 0.5f, size * 1.3f, r.spray, seed + 1);
  draw_explosion(s, at.x, at.y, size, seed);
  draw_sparks(s, at.x, at.y, size * 1.6f, static_cast<int>(size * 2), seed + 2);
}

void light_for(Scene& s, int stage, Moment m, const Cast& c) {
  const float glow = stage == 2 ? 1.25f : 1.0f;  // flashes tell more at dusk
  auto flash = [&](Point p, float radius, float strength) {
    s.lights.push_back({p.x, p.y, radius, strength * glow});
  };
  if (tank_fires(m)) flash(tank_muzzle(c.tank).at, 60, 0.28f);
  if (cannon_fires(m))
    flash(cannon_muzzle(c.cannon).at, stage == 2 ? 110.0f : 60.0f, stage == 2 ? 0.2f : 0.28f);
  if (m != Moment::battle && m != Moment::enemy_attack && m != Moment::enemy_special)
    flash(c.target, m == Moment::combo ? 110.0f : 70.0f, 0.3f);
  if (m == Moment::enemy_attack || m == Moment::enemy_special) {
    flash(enemy_muzzle(stage, c).at, 60, 0.3f);
    flash({100, 180}, 90, 0.15f);
  }
}

void stage_action(Scene& s, int stage, Moment m, const Cast& c, const StageRamps& r, Muzzle tank,
                  Muzzle cannon, Muzzle enemy) {
  const Point t = c.target;
  switch (m) {
    case Moment::battle: break;
    case Moment::tank_attack:
      draw_muzzle_flash(s, tank, 10);
      draw_shell_trail(s, tank.at, {t.x - 14, t.y + 2}, 0, false);
      impact(s, r, {t.x + 4, t.y + 6}, stage == 3 ? 8.0f : 10.0f, 301);
      if (stage == 3) draw_spray(s, t.x - 4, t.y + 14, 22, r.spray, 302);  // snow thrown high
      break;
    case Moment::cannon_attack:
      draw_smoke(s, cannon.at.x + 2, cannon.at.y - 2, 26, -10, 9, 311, 0.15f);
      draw_muzzle_flash(s, cannon, 9);
      draw_shell_trail(s, cannon.at, {t.x - 8, t.y - 6}, 34, true);
      impact(s, r, {t.x + 2, t.y + 4}, 11, 312);
      break;
    case Moment::tank_special:
      draw_muzzle_flash(s, tank, 8);
      if (stage == 1) {
        // A volley of rockets from the tank's back deck towards the car.
        const Point deck{c.tank.frame.x + 22, c.tank.frame.y - 36};
        for (int i = 0; i < 5; ++i) {
          const float fi = static_cast<float>(i);
          const Point to{t.x - 118 + fi * 26, t.y - 58 + fi * 11};
          draw_rocket(s, {deck.x + fi * 2, deck.y}, to, 40 - fi * 5,
                      320 + static_cast<std::uint32_t>(i));
        }
        impact(s, r, {t.x + 6, t.y + 4}, 9, 325);
        impact(s, r, {t.x - 20, t.y + 12}, 6, 326);
      } else {
        // A glowing charged shot; in the snow it bursts into a torrent of sparks.
        const Point end = stage == 2 ? Point{t.x - 30, t.y} : Point{t.x - 20, t.y - 30};
        fill_band(s.canvas, tank.at, end, 3.0f, [&](int x, int y) {
          const float f = (static_cast<float>(x) - tank.at.x) / std::max(1.0f, end.x - tank.at.x);
          return dither_on(0.4f + 0.6f * f, x, y) ? tone(s.inks.fire, 0.6f + 0.45f * f, x, y) : -1;
        });
        fill_band(s.canvas, tank.at, end, 1.0f, solid(kInkWhite));
        draw_glow(s, end.x, end.y, 30, s.inks.fire, 1.2f);
        fill_ellipse(s.canvas, end.x, end.y, 7, 7, [&](int x, int y) {
          const float d = std::hypot(static_cast<float>(x) + 0.5f - end.x,
                                     static_cast<float>(y) + 0.5f - end.y) /
                          7;
          return d < 0.6f ? kInkWhite : tone(s.inks.fire, 1.2f - 0.5f * d, x, y);
        });
        draw_sparks(s, end.x, end.y, 24, 60, 331);
        if (stage == 3) {
          for (int i = 0; i < 6; ++i)
            draw_sparks(s, t.x - 10 + static_cast<float>(i) * 6,
                        t.y - 60 + static_cast<float>(i) * 14, 16, 45,
                        340 + static_cast<std::uint32_t>(i));
          draw_spray(s, t.x, t.y - 10, 26, r.spray, 347);
        }
      }
      break;
    case Moment::cannon_special: {
      draw_smoke(s, cannon.at.x, cannon.at.y - 4, 40, -16, 10, 351, 0.1f);
      draw_muzzle_flash(s, cannon, 8);
      // Shells coming down from high up on the right.
      const std::array<Point, 4> hits{
          {{t.x - 24, t.y + 14}, {t.x + 10, t.y + 4}, {t.x - 6, t.y - 12}, {t.x + 26, t.y + 16}}};
      for (std::size_t i = 0; i < hits.size(); ++i) {
        const Point from{hits[i].x - 36 + static_cast<float>(i) * 8, 0};
        draw_shell_trail(s, from, {hits[i].x - 3, hits[i].y - 16}, 0, true);
      }
      keyframe(s);
      impact(s, r, hits[0], 9, 352);
      impact(s, r, hits[1], 10, 353);
      keyframe(s);
      impact(s, r, hits[2], 8, 354);
      impact(s, r, hits[3], 7, 355);
      break;
    }
    case Moment::combo:
      draw_muzzle_flash(s, tank, 10);
      draw_muzzle_flash(s, cannon, 9);
      draw_shell_trail(s, tank.at, {t.x - 40, t.y + 4}, 0, false);
      draw_shell_trail(s, cannon.at, {t.x - 36, t.y - 14}, 30, true);
      keyframe(s);
      draw_smoke(s, t.x + 4, t.y - 20, 70, 18, 16, 361, 0.45f);
      draw_explosion(s, t.x, t.y, 34, 362);
      draw_explosion(s, t.x + 18, t.y - 16, 16, 363);
      draw_sparks(s, t.x, t.y, 48, 90, 364);
      break;
    case Moment::enemy_attack:
      draw_muzzle_flash(s, enemy, 8);
      // The hits stay above the caption plate at the bottom.
      draw_shell_trail(s, enemy.at, {140, 172}, stage == 3 ? -4.0f : 0.0f, false);
      impact(s, r, {132, 174}, 8, 371);
      impact(s, r, {24, 190}, 6, 372);
      draw_crater(s, 112, 196, 18);
      break;
    case Moment::enemy_special:
      draw_muzzle_flash(s, enemy, stage == 2 ? 14.0f : 10.0f);
      if (stage == 1) {
        // A swarm of tracer shots.
        for (int i = 0; i < 7; ++i) {
          const float fi = static_cast<float>(i);
          draw_shell_trail(s, enemy.at, {40 + fi * 22, 150 + 6 * std::sin(fi * 1.7f) + fi * 4},
                           fi * 2, true);
        }
        impact(s, r, {30, 176}, 7, 381);
        impact(s, r, {120, 172}, 8, 382);
        impact(s, r, {162, 170}, 9, 383);
      } else if (stage == 2) {
        // One heavy shot; the near pine splinters.
        draw_shell_trail(s, enemy.at, {170, 170}, 0, false);
        impact(s, r, {166, 176}, 18, 384);
        const std::array<Point, 7> stump{
            {{206, 160}, {222, 160}, {220, 138}, {216, 128}, {214, 136}, {210, 124}, {208, 140}}};
        fill_polygon(s.canvas, stump, [&](int x, int y) {
          return lit(s, r.spray, 0.55f + 0.3f * hash01(x, y, 3), x, y);
        });
        Rng rng{385};
        for (int i = 0; i < 26; ++i) {
          const float a = uniform(rng, -2.8f, -0.3f), d = uniform(rng, 6, 34);
          const Point p0{214 + std::cos(a) * d, 128 + std::sin(a) * d};
          fill_band(s.canvas, p0, {p0.x + std::cos(a) * 4, p0.y + std::sin(a) * 4}, 1.4f,
                    [&](int x, int y) { return tone(r.spray, 0.8f, x, y); });
        }
      } else {
        // A heavy salvo down the pass.
        for (int i = 0; i < 3; ++i) {
          const float fi = static_cast<float>(i);
          draw_shell_trail(s, enemy.at, {60 + fi * 50, 176 - fi * 3}, -6, false);
        }
        impact(s, r, {40, 172}, 12, 386);
        impact(s, r, {118, 180}, 14, 387);
        impact(s, r, {162, 168}, 10, 388);
        shake(s, 389);
      }
      break;
  }
}

// What the player's command or the enemy's move was, named along the bottom
// between the heroes and the enemy, so a scene seen for a moment still reads.
std::string_view move_name(Moment m) {
  switch (m) {
    case Moment::tank_attack: return "TANK ATTACK";
    case Moment::cannon_attack: return "CANNON ATTACK";
    case Moment::tank_special: return "TANK SPECIAL";
    case Moment::cannon_special: return "CANNON SPECIAL";
    case Moment::combo: return "COMBO ATTACK";
    case Moment::enemy_attack: return "ENEMY ATTACK";
    case Moment::enemy_special: return "ENEMY SPECIAL";
    case Moment::battle: break;
  }
  return "";
}

void move_caption(Canvas& canvas, const StageRamps& r, Moment m) {
  const std::string_view name = move_name(m);
  if (name.empty()) return;
  constexpr float kHeight = 10, kCentre = 178, kTop = 187;
  const float half = block_text_width(name, kHeight) / 2 + 6;
  // A dark plate with a brass rim, open at the bottom edge of the screen.
  const int x0 = static_cast<int>(kCentre - half), x1 = static_cast<int>(kCentre + half);
  fill_rect(canvas, x0, 184, x1, kScreenHeight, [&](int x, int y) {
    if (y == 184 || x == x0 || x == x1 - 1) return r.caption.at(1);
    return kInkBlack;
  });
  LetterStyle style{r.caption, r.caption, kInkBlack, -1, 0, 0, 1};
  draw_block_caption(canvas, name, kCentre, kTop, kHeight, style);
}

}  // namespace

// The command line: the game reads the player's command on text row 12 from
// the left edge, and its cursor inverts the low four bits of what it covers.
// A panel of entry 0 there turns the cursor white and the typed digits stand
// out; its rim ties it into the scene.
void draw_command_panel(Scene& s, Ramp rim) {
  constexpr int kTop = 88, kBottom = 96, kRight = 128;
  fill_rect(s.canvas, 0, kTop - 1, kRight + 1, kBottom, [&](int x, int y) {
    if (y == kTop - 1) return rim.top();
    if (x == kRight) return rim.at(rim.count / 2);
    return kInkBlack;
  });
}

void draw_stage(Scene& s, int stage, Moment m) {
  const Cast c = cast_for(stage, m);
  const StageRamps r = stage_palette(s, stage, 0);
  light_for(s, stage, m, c);
  switch (stage) {
    case 1: desert_backdrop(s, r); break;
    case 2: forest_backdrop(s, r, m == Moment::enemy_special); break;
    default: snow_backdrop(s, r); break;
  }
  const Muzzle cannon = draw_cannon(s, c.cannon);
  const Muzzle tank = draw_tank(s, c.tank);
  Muzzle enemy;
  if (stage == 1)
    enemy = draw_armoured_car(s, c.enemy, false);
  else if (stage == 2)
    enemy = draw_enemy_tank(s, c.enemy, 0.0f);
  else
    enemy = draw_emplacement(s, c.enemy, r.ground);
  if (stage == 3) snowfall(s, r, 90 + static_cast<std::uint32_t>(m));
  stage_action(s, stage, m, c, r, tank, cannon, enemy);
  if (m == Moment::battle) draw_command_panel(s, s.inks.steel);
  // On every stage of a layered picture too, so the later images leave it be.
  for (auto& stage_canvas : s.keyframes) move_caption(*stage_canvas, r, m);
  move_caption(s.canvas, r, m);
}

}  // namespace picgen
