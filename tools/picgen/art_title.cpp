// The title: VOLDRAM in chrome letters over a battlefield sunset, the tank
// and the cannon below, and a small "press any key".

#include "lettering.h"
#include "pictures.h"
#include "scenery.h"

namespace picgen {

void draw_title(Scene& s) {
  Palette& p = s.palette;
  s.inks = add_unit_inks(p, EnemyLook::burnt, {rgb(255, 170, 130), 0.35f});
  const Ramp sky = add_ramp(p,
                            {rgb(12, 8, 36), rgb(52, 20, 76), rgb(136, 36, 84), rgb(220, 82, 60),
                             rgb(252, 168, 70), rgb(255, 226, 140)},
                            30);
  const Ramp sun = add_ramp(p, {rgb(250, 120, 60), rgb(255, 200, 90), rgb(255, 246, 200)}, 8);
  const Ramp hills = add_ramp(p, {rgb(22, 10, 30), rgb(60, 24, 52), rgb(104, 40, 64)}, 6);
  const Ramp ground =
      add_ramp(p, {rgb(14, 8, 12), rgb(44, 22, 24), rgb(92, 48, 36), rgb(150, 84, 48)}, 10);
  const Ramp chrome_top =
      add_ramp(p, {rgb(16, 22, 60), rgb(62, 88, 150), rgb(150, 176, 226), rgb(236, 244, 255)}, 16);
  const Ramp chrome_low =
      add_ramp(p, {rgb(36, 12, 10), rgb(128, 52, 24), rgb(236, 150, 64), rgb(255, 236, 190)}, 16);
  const Ramp prompt = add_ramp(p, {rgb(255, 230, 120), rgb(255, 255, 220)}, 2);

  // Sunset sky with the first stars, the sun sinking behind the hills.
  const float sun_x = 214, sun_y = 126, sun_r = 30;
  const std::array<SkyGlow, 1> glow{{{sun_x, sun_y, 90, 0.3f}}};
  sky_gradient(s, sky, 0, 150, 0.0f, 0.95f, glow);
  draw_stars(s, 70, 0, 50, chrome_top, 11, [&](int, int y) { return y < 50; });
  fill_ellipse(s.canvas, sun_x, sun_y, sun_r, sun_r, [&](int x, int y) {
    const float f = (static_cast<float>(y) - (sun_y - sun_r)) / (2 * sun_r);
    // Bands cut out of the lower half, thickening towards the horizon.
    if (f > 0.5f && std::fmod(static_cast<float>(y) - sun_y, 7.0f) < (f - 0.5f) * 9) return -1;
    return tone(sun, 1.0f - f, x, y);
  });
  // Distant hills and smoke from the front.
  const Ridge far_hills{136, 9, 0.012f, 12};
  fill_below(s, far_hills, 200,
             [&](int x, int y, float depth) { return tone(hills, 0.6f - depth * 0.02f, x, y); });
  draw_smoke(s, 40, 134, 60, 30, 12, 13, 0.55f);
  draw_smoke(s, 290, 132, 50, 24, 10, 14, 0.55f);
  const Ridge near_ground{162, 5, 0.01f, 15};
  fill_below(s, near_ground, 200, [&](int x, int y, float depth) {
    float t = 0.45f - 0.012f * depth + 0.1f * (fbm(x * 0.05f, y * 0.2f, 16, 3) - 0.5f);
    if (depth < 1.5f) t += 0.35f;  // the sunset catching the ridge
    return tone(ground, t, x, y);
  });

  // The heroes, large, on the ridge.
  s.lights.push_back({sun_x, sun_y, 150, 0.12f});
  CannonPose cannon{{78, 178, 1.5f, 1, -0.03f}, 0.3f, 0, false};
  draw_cannon(s, cannon);
  TankPose tank{{128, 190, 1.5f, 1, 0.02f}, 0.04f, 0, false};
  draw_tank(s, tank);
  s.lights.clear();

  // VOLDRAM in chrome across the upper half.
  constexpr std::string_view kTitle = "VOLDRAM";
  const float height = 50;
  const float width = block_text_width(kTitle, height);
  LetterStyle style{chrome_top, chrome_low, kInkBlack, hills.base, 4, 4, 2};
  draw_block_text(s.canvas, kTitle, (kScreenWidth - width) / 2, 16, height, style);
  // Glints on the chrome.
  for (const auto& [gx, gy] : {std::pair{36, 20}, {175, 62}, {262, 24}}) {
    for (int d = -5; d <= 5; ++d) {
      const int a = std::abs(d);
      s.canvas.set(gx + d, gy, a < 2 ? kInkWhite : chrome_top.top());
      s.canvas.set(gx, gy + d, a < 2 ? kInkWhite : chrome_top.top());
      if (a < 3) s.canvas.set(gx + d, gy + d, chrome_top.at(chrome_top.count - 3));
      if (a < 3) s.canvas.set(gx + d, gy - d, chrome_top.at(chrome_top.count - 3));
    }
  }

  draw_key_prompt(s.canvas, kScreenWidth / 2, 188, prompt.top(), kInkBlack);
}

}  // namespace picgen
