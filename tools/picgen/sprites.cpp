/*
 * Builds the shared inks and draws the vehicles, guns and battle effects of a scene. A vehicle is
 * described in local units, with x forward and the ground at y = 0; Painter maps its shapes to the
 * screen through a Frame, fills them back to front in a fresh Layer, and the finished layer is
 * stamped on the canvas. Those drawing functions return the muzzle, and separate queries compute
 * the same point without drawing, so shells and flashes can be attached to it. Effects skip the
 * layer and write to the canvas in call order. Scene inks and lights have to be set before
 * drawing, since shaders read them at once.
 */
#include "sprites.h"

#include <numbers>

namespace picgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Multiplies each channel by the light, as a coloured lamp would, then blends towards that by
// t.amount. White light changes nothing; a channel of 200 under a light of 128 comes to about 100
// before blending.
Rgb tinted(Rgb c, const Tint& t) {
  const Rgb lit_colour = rgb(c.r * t.light.r / 255, c.g * t.light.g / 255, c.b * t.light.b / 255);
  return mix(c, lit_colour, t.amount);
}

// Needs two to five stops, because the default branch reads s[4]. The tint is applied to the
// stops, so the steps between them are made from tinted colours.
Ramp tinted_ramp(Palette& p, std::initializer_list<Rgb> stops, int count, const Tint& t) {
  std::vector<Rgb> s;
  for (const Rgb& c : stops) s.push_back(tinted(c, t));
  // add_ramp takes an initializer list; spell out up to five stops.
  switch (s.size()) {
    case 2: return add_ramp(p, {s[0], s[1]}, count);
    case 3: return add_ramp(p, {s[0], s[1], s[2]}, count);
    case 4: return add_ramp(p, {s[0], s[1], s[2], s[3]}, count);
    default: return add_ramp(p, {s[0], s[1], s[2], s[3], s[4]}, count);
  }
}

}  // namespace

// Ramps are added to the palette in a fixed order and take 81 inks in total, so the palette needs
// that much room left. Each enemy look asks for 10 inks, which keeps the total the same whichever
// is chosen.
Inks add_unit_inks(Palette& p, EnemyLook enemy, Tint tint) {
  Inks k;
  k.olive = tinted_ramp(
      p, {rgb(18, 22, 8), rgb(52, 64, 22), rgb(98, 112, 44), rgb(150, 160, 78), rgb(206, 206, 140)},
      12, tint);
  k.track = tinted_ramp(p, {rgb(10, 10, 10), rgb(38, 36, 32), rgb(84, 80, 72), rgb(130, 124, 110)},
                        7, tint);
  k.steel = tinted_ramp(
      p, {rgb(28, 30, 30), rgb(80, 82, 78), rgb(150, 150, 140), rgb(220, 220, 206)}, 8, tint);
  k.gunmetal = tinted_ramp(
      p,
      {rgb(16, 22, 34), rgb(50, 66, 88), rgb(96, 118, 146), rgb(156, 178, 204), rgb(220, 232, 244)},
      12, tint);
  // Fire keeps its own colour in any light.
  k.fire = add_ramp(
      p, {rgb(60, 8, 4), rgb(160, 24, 8), rgb(232, 96, 12), rgb(255, 200, 48), rgb(255, 255, 224)},
      18);
  k.smoke = tinted_ramp(
      p, {rgb(22, 20, 20), rgb(70, 66, 62), rgb(128, 124, 118), rgb(196, 192, 184)}, 10, tint);
  // There is no default, so a new look needs its own case here; without one, k.enemy would stay as
  // Inks initialises it.
  switch (enemy) {
    case EnemyLook::desert_sand:
      k.enemy = tinted_ramp(
          p, {rgb(36, 28, 20), rgb(98, 80, 56), rgb(160, 136, 98), rgb(214, 196, 150)}, 10, tint);
      break;
    case EnemyLook::forest_grey:
      k.enemy = tinted_ramp(
          p, {rgb(20, 20, 24), rgb(58, 56, 62), rgb(104, 100, 106), rgb(160, 154, 158)}, 10, tint);
      break;
    case EnemyLook::snow_concrete:
      k.enemy = tinted_ramp(
          p, {rgb(34, 34, 40), rgb(88, 90, 98), rgb(146, 148, 154), rgb(204, 206, 210)}, 10, tint);
      break;
    case EnemyLook::burnt:
      k.enemy = tinted_ramp(
          p, {rgb(14, 10, 10), rgb(44, 32, 28), rgb(86, 62, 48), rgb(128, 96, 70)}, 10, tint);
      break;
  }
  k.marking = tinted_ramp(p, {rgb(90, 10, 10), rgb(190, 30, 24), rgb(250, 90, 60)}, 4, tint);
  return k;
}

// The caller owns the scene. Seeding sets the generator's state directly, so the same seed repeats
// the same run of random numbers.
std::unique_ptr<Scene> new_scene(std::uint64_t seed) {
  auto s = std::make_unique<Scene>();
  s->rng.state = seed;
  return s;
}

// Stores a full copy of the canvas as it is now, so later drawing does not alter the frame already
// kept.
void keyframe(Scene& scene) { scene.keyframes.push_back(std::make_unique<Canvas>(scene.canvas)); }

// Sums the lights that reach this pixel. Working with the squared distance avoids a square root,
// and the falloff reaches zero smoothly at the radius: halfway out, d2 is 0.25 and 0.5625 of the
// strength is left. A light's radius must not be zero.
float light_at(const Scene& scene, int x, int y) {
  float sum = 0;
  for (const Light& l : scene.lights) {
    const float dx = (static_cast<float>(x) - l.x) / l.radius,
                dy = (static_cast<float>(y) - l.y) / l.radius;
    const float d2 = dx * dx + dy * dy;
    if (d2 < 1) sum += l.strength * (1 - d2) * (1 - d2);
  }
  return sum;
}

// The light is added to the ramp position, not multiplied, so even a part shaded near 0 brightens
// beside a fire.
int lit(const Scene& scene, Ramp ramp, float t, int x, int y) {
  return tone(ramp, t + light_at(scene, x, y), x, y);
}

// Scales and mirrors first, then rotates. Multiplying the tilt by facing makes a positive tilt
// raise the front whichever way the sprite looks. With facing -1, scale 2 and no tilt, a point 10
// units forward of x = 100 lands at 80.
Point to_screen(const Frame& f, float lx, float ly) {
  const float th = -f.tilt * f.facing;
  const float ux = f.facing * lx * f.scale, uy = ly * f.scale;
  return {f.x + ux * std::cos(th) - uy * std::sin(th), f.y + ux * std::sin(th) + uy * std::cos(th)};
}

namespace {

// Exact inverse of to_screen: undoes the rotation, then the mirroring and scale. The two must
// change together, or shading would slide off the shapes. Scale and facing must not be zero.
Point to_local(const Frame& f, float sx, float sy) {
  const float th = -f.tilt * f.facing;
  const float dx = sx - f.x, dy = sy - f.y;
  const float ux = dx * std::cos(th) + dy * std::sin(th),
              uy = -dx * std::sin(th) + dy * std::cos(th);
  return {ux / (f.facing * f.scale), uy / f.scale};
}

// Draws parts of one sprite in its own coordinates (x forward, y down, the
// ground at y = 0) into a layer. Shaders get local and screen coordinates.
struct Painter {
  // The scene and layer are borrowed and must outlive the painter, while the frame is its own
  // copy.
  Scene& scene;
  Layer& layer;
  Frame frame;

  // Corners are given in local units and converted before filling, so the shape itself is tilted
  // and mirrored, and the shader can still work with unrotated coordinates.
  template <class Shader>
  void poly(std::initializer_list<Point> local, Shader shader) {
    std::vector<Point> pts;
    for (const Point& p : local) pts.push_back(to_screen(frame, p.x, p.y));
    fill_polygon(layer, pts, wrap(shader));
  }
  // The end points go through the frame, but the width is a plain length and only needs the scale.
  template <class Shader>
  void band(Point a, Point b, float width, Shader shader) {
    fill_band(layer, to_screen(frame, a.x, a.y), to_screen(frame, b.x, b.y), width * frame.scale,
              wrap(shader));
  }
  // Rotation and mirroring leave a circle a circle, so moving the centre and scaling the radius is
  // enough.
  template <class Shader>
  void disc(Point c, float r, Shader shader) {
    const Point s = to_screen(frame, c.x, c.y);
    fill_ellipse(layer, s.x, s.y, r * frame.scale, r * frame.scale, wrap(shader));
  }
  // A shader that sees local coordinates.
  template <class Shader>
  auto wrap(Shader shader) {
    // Captures this, so the returned shader must not be kept beyond the painter's life; here it is
    // used up within the fill call. Half a pixel is added so that shading is taken at pixel
    // centres.
    return [this, shader](int x, int y) {
      const Point l = to_local(frame, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      return shader(l.x, l.y, x, y);
    };
  }
  // Shade of a round part lit from the upper left of the screen.
  float round_shade(Point c, float r, int x, int y) const {
    // Works with screen offsets, not local ones, so the highlight stays at the upper left even
    // when the sprite faces left. The centre gets 0.62; half a radius up and left gives 0.815, the
    // same distance down and right 0.175.
    const Point s = to_screen(frame, c.x, c.y);
    const float dx = (static_cast<float>(x) + 0.5f - s.x) / (r * frame.scale);
    const float dy = (static_cast<float>(y) + 0.5f - s.y) / (r * frame.scale);
    return 0.62f - 0.32f * (dx + dy) - 0.25f * (dx * dx + dy * dy);
  }
};

// Positive angles point up, hence the minus on y. A negative d goes backwards, which is how
// breeches are placed behind their pivot.
Point along(Point p, float angle, float d) {
  return {p.x + std::cos(angle) * d, p.y - std::sin(angle) * d};
}

// The angle is taken between two points already on screen, so tilt and mirroring are included. It
// is a screen angle with y downwards, the form draw_muzzle_flash expects.
Muzzle muzzle_of(const Frame& f, Point local_tip, Point local_back) {
  const Point a = to_screen(f, local_back.x, local_back.y),
              b = to_screen(f, local_tip.x, local_tip.y);
  return {b, std::atan2(b.y - a.y, b.x - a.x)};
}

// A five-pointed star's outline, point up.
std::array<Point, 10> star_points(Point c, float outer, float inner) {
  std::array<Point, 10> pts;
  for (int i = 0; i < 10; ++i) {
    // Starts straight up and steps 36 degrees, alternating outer and inner radius, so even indices
    // are the tips.
    const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
    const float r = (i % 2 == 0) ? outer : inner;
    pts[static_cast<std::size_t>(i)] = {c.x + std::cos(a) * r, c.y + std::sin(a) * r};
  }
  return pts;
}

// Barrel pivots and lengths, shared by the drawing and the muzzle queries.
constexpr Point kTankPivot{52, -26.5f};
constexpr Point kCannonPivot{2, -22};
constexpr Point kCarPivot{39, -30};
constexpr Point kEnemyTankPivot{46, -29};
constexpr Point kEmplacementPivot{22, -26};
constexpr float kEmplacementElevation = 0.12f;
// A wreck ignores the posed elevation and lets its barrel droop. These helpers serve both the
// drawing and the muzzle query, which keeps the two in agreement.
float tank_elevation(const TankPose& p) { return p.wrecked ? -0.32f : p.elevation; }
float tank_barrel(const TankPose& p) { return p.wrecked ? 24.0f : 41.0f; }
float cannon_elevation(const CannonPose& p) { return p.wrecked ? -0.12f : p.elevation; }
float cannon_barrel(const CannonPose& p) { return p.wrecked ? 22.0f : 46.0f; }

// Charred blotches for wrecks.
float scorch(int x, int y, std::uint32_t seed) {
  // A darkening factor for wrecks, multiplied into the shade. The power favours the dark end:
  // noise of 0.5 gives about 0.31 instead of the 0.4 of a straight line.
  return 0.1f + 0.6f * std::pow(fbm(x * 0.18f, y * 0.18f, seed, 3), 1.5f);
}

}  // namespace

Muzzle tank_muzzle(const TankPose& p) {
  // Follows the same steps as draw_tank: recoil shortens the reach along the barrel, so the muzzle
  // moves back with the gun.
  const float e = tank_elevation(p);
  return muzzle_of(p.frame, along(kTankPivot, e, tank_barrel(p) - p.recoil), kTankPivot);
}
Muzzle cannon_muzzle(const CannonPose& p) {
  const float e = cannon_elevation(p);
  return muzzle_of(p.frame, along(kCannonPivot, e, cannon_barrel(p) - p.recoil), kCannonPivot);
}
// The angles and lengths for the intact and wrecked gun are repeated in draw_armoured_car and have
// to be changed in both places.
Muzzle armoured_car_muzzle(const Frame& f, bool wrecked) {
  return muzzle_of(f, along(kCarPivot, wrecked ? -0.35f : 0.03f, wrecked ? 12.0f : 22.0f),
                   kCarPivot);
}
Muzzle enemy_tank_muzzle(const Frame& f, float elevation) {
  // The reach of 44 matches the tip in draw_enemy_tank.
  return muzzle_of(f, along(kEnemyTankPivot, elevation, 44), kEnemyTankPivot);
}
Muzzle emplacement_muzzle(const Frame& f) {
  // The reach of 40 matches the tip in draw_emplacement.
  return muzzle_of(f, along(kEmplacementPivot, kEmplacementElevation, 40), kEmplacementPivot);
}

// Painting order does the hiding here: tracks and wheels, then the hull over their upper edge, the
// barrel, and the turret over the barrel's root. The result equals tank_muzzle for the same pose.
Muzzle draw_tank(Scene& s, const TankPose& pose) {
  auto layer = std::make_unique<Layer>();
  Painter p{s, *layer, pose.frame};
  const Inks k = s.inks;
  const bool wreck = pose.wrecked;
  // Scorching scales the shade before lit adds the scene's lights, so a burning wreck still
  // catches the firelight. The small subtraction pushes faint parts to the dark end.
  auto shade = [&s, wreck](Ramp r, float t, int x, int y) {
    if (wreck) t = t * scorch(x, y, 41) - 0.05f;
    return lit(s, r, t, x, y);
  };

  // Antenna behind the turret.
  if (!wreck)
    p.band({22, -33}, {14, -47}, 0.8f,
           [&](float, float, int x, int y) { return shade(k.track, 0.25f, x, y); });

  // Track run with its links.
  p.poly({{5, 0}, {57, 0}, {63, -5}, {62, -10}, {58, -13}, {4, -13}, {0, -9}, {1, -4}},
         [&](float lx, float ly, int x, int y) {
           float t = 0.12f;
           // Links show only in strips along the bottom and top of the run. Each is 1 / 0.75, or
           // 1.33, units long, alternating light and dark; floor keeps the spacing even where lx
           // is negative.
           if (ly > -2.0f || ly < -11.5f)
             t = (static_cast<int>(std::floor(lx * 0.75f)) & 1) ? 0.5f : 0.22f;
           return shade(k.track, t, x, y);
         });
  // Road wheels, idler and sprocket.
  const std::array<Point, 5> wheels{{{11, -5}, {21, -5}, {31, -5}, {41, -5}, {51, -5}}};
  for (const Point& c : wheels) {
    // The distance in local units picks the zone: a dark hub within 1.4, a darker rim beyond 3.6,
    // and rounded shading between.
    p.disc(c, 4.4f, [&, c](float lx, float ly, int x, int y) {
      const float d = std::hypot(lx - c.x, ly - c.y);
      if (d < 1.4f) return shade(k.steel, 0.15f, x, y);
      return shade(k.steel, p.round_shade(c, 4.4f, x, y) - (d > 3.6f ? 0.25f : 0.0f), x, y);
    });
  }
  for (const Point& c : {Point{5, -8}, Point{58.5f, -8}})
    p.disc(c, 3.6f, [&, c](float, float, int x, int y) {
      return shade(k.steel, p.round_shade(c, 3.6f, x, y) - 0.1f, x, y);
    });

  // Fender, hull and glacis.
  p.poly({{-1, -12}, {64, -12}, {67, -15.5f}, {-2, -15.5f}}, [&](float, float ly, int x, int y) {
    return shade(k.olive, ly < -14.5f ? 0.62f : 0.34f, x, y);
  });
  p.poly({{0, -15}, {66, -15}, {60, -21.5f}, {4, -21.5f}}, [&](float lx, float ly, int x, int y) {
    // Rises from 0.42 at the hull's lower edge, ly = -15, to 0.72 at the deck, ly = -21.5.
    float t = 0.42f + 0.3f * (-15 - ly) / 6.5f;
    if (lx > 58) t += 0.12f;  // the sloped front catches the light
    return shade(k.olive, t, x, y);
  });
  // Stowage box and a tow hook at the rear.
  p.poly({{3, -21}, {13, -21}, {13, -25}, {3, -25}}, [&](float, float ly, int x, int y) {
    return shade(k.olive, ly < -24 ? 0.6f : 0.3f, x, y);
  });

  // Barrel, pivoting in the mantlet.
  const Point pivot = kTankPivot;
  const float e = tank_elevation(pose);
  const float length = tank_barrel(pose);
  // Recoil is subtracted at both ends, so the barrel slides back at full length instead of
  // shrinking.
  const Point breech = along(pivot, e, -2 - pose.recoil),
              tip = along(pivot, e, length - pose.recoil);
  p.band(breech, tip, 2.7f, [&](float lx, float ly, int x, int y) {
    // Distance from the barrel's axis, found by projecting on its normal (sin e, cos e), so the
    // shading turns with the gun. Across the 2.7 width it runs from about -1.35 to 1.35, taking
    // the shade from 1.02 on top to 0.08 underneath.
    const float off =
        (lx - pivot.x) * std::sin(e) + (ly - pivot.y) * std::cos(e);  // + below the axis
    return shade(k.olive, 0.55f - 0.35f * off, x, y);
  });
  if (!wreck) {
    // The thicker sleeve covers the last 5 units of the barrel and recoils with it. A wreck's
    // barrel is broken off short and has none.
    p.band(along(pivot, e, length - 5 - pose.recoil), tip, 4.2f,
           [&](float lx, float ly, int x, int y) {
             const float off = (lx - pivot.x) * std::sin(e) + (ly - pivot.y) * std::cos(e);
             return shade(k.olive, 0.48f - 0.2f * off, x, y);
           });
  }

  // Turret with mantlet and cupola.
  p.poly({{17, -21}, {49, -21}, {55, -25}, {51, -31}, {27, -33}, {16, -28}},
         [&](float lx, float ly, int x, int y) {
           // Lightens towards the roof, from 0.4 at the turret ring to 0.82 at ly = -33. The two
           // lines below darken the front and the strip just above the hull.
           float t = 0.4f + 0.42f * (-21 - ly) / 12;
           if (lx > 50) t -= 0.1f;
           if (ly > -22.2f) t -= 0.2f;
           return shade(k.olive, t, x, y);
         });
  p.poly({{48, -29.5f}, {55, -28.5f}, {55, -24}, {48, -23.5f}}, [&](float, float ly, int x, int y) {
    return shade(k.olive, 0.3f + 0.2f * (-24 - ly) / 5, x, y);
  });
  p.poly({{29, -32.5f}, {39, -32.5f}, {38, -36}, {31, -36}}, [&](float, float ly, int x, int y) {
    return shade(k.olive, ly < -35 ? 0.85f : 0.55f, x, y);
  });
  // The player's cream star on the turret side.
  const auto star = star_points({35, -26.5f}, 3.9f, 1.6f);
  // poly takes an initializer list, so the array has to be spelled out point by point.
  p.poly({star[0], star[1], star[2], star[3], star[4], star[5], star[6], star[7], star[8], star[9]},
         [&](float, float, int x, int y) { return shade(k.olive, 1.0f, x, y); });

  // Stamping waits until the sprite is complete, so the layer reaches the canvas as one shape.
  stamp(s.canvas, *layer, kInkBlack);
  return muzzle_of(pose.frame, tip, pivot);
}

// Painted from the far side to the near one: trail, far wheel, barrel, shield, breech block, near
// wheel. Moving a part in this order changes what hides what. The returned muzzle equals
// cannon_muzzle for the same pose.
Muzzle draw_cannon(Scene& s, const CannonPose& pose) {
  auto layer = std::make_unique<Layer>();
  Painter p{s, *layer, pose.frame};
  const Inks k = s.inks;
  const bool wreck = pose.wrecked;
  auto shade = [&s, wreck](Ramp r, float t, int x, int y) {
    if (wreck) t = t * scorch(x, y, 77) - 0.05f;
    return lit(s, r, t, x, y);
  };

  // Trail legs and spade, resting on the ground behind.
  p.band({-3, -12}, {-36, -1.8f}, 3.4f, [&](float, float ly, int x, int y) {
    return shade(k.gunmetal, 0.5f + 0.03f * (-ly - 6), x, y);
  });
  p.poly({{-39, 0}, {-35, 0}, {-35.5f, -6.5f}, {-38, -5.5f}},
         [&](float, float, int x, int y) { return shade(k.gunmetal, 0.3f, x, y); });
  // The far wheel peeks out behind.
  p.disc({5, -12.5f}, 11.5f,
         [&](float, float, int x, int y) { return shade(k.track, 0.15f, x, y); });

  // Barrel with its recoil cylinder and muzzle brake, pivoting over the axle.
  const Point pivot = kCannonPivot;
  const float e = cannon_elevation(pose);
  const float length = cannon_barrel(pose);
  const float back = pose.recoil;
  const Point breech = along(pivot, e, -10 - back), tip = along(pivot, e, length - back);
  // Makes a shader for any part parallel to the barrel. base is copied since it ends with this
  // call; the pivot and angle are locals of draw_cannon and can be held by reference.
  auto barrel_shade = [&](float base) {
    return [&, base](float lx, float ly, int x, int y) {
      const float off = (lx - pivot.x) * std::sin(e) + (ly - pivot.y) * std::cos(e);
      return shade(k.gunmetal, base - 0.22f * off, x, y);
    };
  };
  // The pivot moved 2.9 units along the barrel's normal, so the cylinder stays parallel and
  // underneath at any elevation. With e = 0 that is simply 2.9 lower.
  const Point under{pivot.x + 2.9f * std::sin(e), pivot.y + 2.9f * std::cos(e)};
  // The cylinder follows only 30 percent of the recoil: when the barrel slides back 10 units, this
  // moves 3, so the barrel visibly travels over it.
  p.band(along(under, e, -6 - back * 0.3f), along(under, e, 24 - back * 0.3f), 3.0f,
         barrel_shade(0.75f));
  p.band(breech, tip, 3.4f, barrel_shade(0.7f));
  if (!wreck) p.band(along(pivot, e, length - 5 - back), tip, 4.6f, barrel_shade(0.62f));

  // The shield: a plate with a chamfered top, a seam and rivets, standing
  // behind the near wheel with the barrel through it.
  p.poly({{-9, -13}, {11, -13}, {12.5f, -29}, {8.5f, -35}, {-5, -35}, {-10, -30}},
         [&](float lx, float ly, int x, int y) {
           // From 0.5 at the bottom edge to 0.88 at the top, 22 units higher.
           float t = 0.5f + 0.38f * (-13 - ly) / 22;
           if (ly < -33.8f || lx < -8.8f) t += 0.2f;  // lit top and left edges
           if (lx > 11.2f) t -= 0.2f;
           // The seam is a dark line around ly = -26.5. Rivets sit in a row around ly = -31.5, one
           // unit wide and four apart; adding 10 keeps the value from going negative across the
           // shield, where the remainder would not come out as 1.
           if (std::abs(ly + 26.5f) < 0.6f) t -= 0.25f;
           if (std::abs(ly + 31.5f) < 0.7f && (static_cast<int>(std::floor(lx + 10)) % 4 == 1))
             t -= 0.3f;
           return shade(k.gunmetal, t, x, y);
         });
  // The breech block behind the shield.
  p.band(breech, along(pivot, e, -4 - back), 5.2f, barrel_shade(0.55f));

  // Near wheel: tyre, a dished disc with spokes, hub.
  const Point axle{0, -12};
  // Turns the spokes of a wrecked gun, so its wheel does not stand as the intact one does.
  const float spin = wreck ? 0.4f : 0.0f;
  p.disc(axle, 12, [&](float lx, float ly, int x, int y) {
    const float d = std::hypot(lx - axle.x, ly - axle.y);
    const float light = p.round_shade(axle, 12, x, y);
    // Zones are tested from the outside in: tyre, rim, then hub, and whatever is left is spokes or
    // dish. The order matters because each test relies on the earlier ones having returned.
    if (d > 9.6f) return shade(k.track, 0.15f + 0.45f * std::max(0.0f, light - 0.3f), x, y);
    if (d > 8.6f) return shade(k.gunmetal, light + 0.1f, x, y);  // rim
    if (d < 2.8f) return shade(k.gunmetal, d < 1.2f ? 0.25f : light + 0.2f, x, y);
    const float a = std::atan2(ly - axle.y, lx - axle.x) + spin;
    // Adding a full turn makes the angle positive before fmod, as atan2 can return values down to
    // minus pi. Eight spokes give a pitch of 45 degrees, of which the first 30 percent is spoke:
    // an angle of 0.1 gives about 0.13, a spoke, and 0.5 gives about 0.64, the dish.
    const float sector =
        std::fmod(a + 2 * kPi, 2 * kPi / 8) * 8 / (2 * kPi);  // 0..1 across a spoke pitch
    if (sector < 0.3f) return shade(k.gunmetal, light + 0.05f, x, y);
    return shade(k.gunmetal, 0.12f + 0.1f * light, x, y);  // shadowed dish between spokes
  });

  stamp(s.canvas, *layer, kInkBlack);
  return muzzle_of(pose.frame, tip, pivot);
}

Muzzle draw_armoured_car(Scene& s, const Frame& frame, bool wrecked) {
  auto layer = std::make_unique<Layer>();
  Painter p{s, *layer, frame};
  const Inks k = s.inks;
  auto shade = [&s, wrecked](Ramp r, float t, int x, int y) {
    if (wrecked) t = t * scorch(x, y, 93) - 0.08f;
    return lit(s, r, t, x, y);
  };
  // Gun first so the turret covers its root.
  const Point pivot = kCarPivot;
  // These must stay equal to the values in armoured_car_muzzle, or a flash placed by that query
  // would miss the drawn gun.
  const float e = wrecked ? -0.35f : 0.03f;
  const Point tip = along(pivot, e, wrecked ? 12.0f : 22.0f);
  // Light and dark split at the pivot's height instead of by distance from the axis. The intact
  // gun rises only about 0.66 units over its 22, so the split stays close to its centre line.
  p.band(pivot, tip, 2.2f, [&](float, float ly, int x, int y) {
    return shade(k.enemy, ly < -30 ? 0.55f : 0.3f, x, y);
  });

  p.poly({{2, -5}, {54, -5}, {60, -11}, {56, -20}, {6, -20}, {0, -14}},
         [&](float lx, float ly, int x, int y) {
           // Runs from 0.35 at the lower edge to 0.6 at ly = -20, where the sloping upper hull
           // takes over at the same 0.6, so the join does not show as a step.
           float t = 0.35f + 0.25f * (-5 - ly) / 15;
           if (lx > 55) t += 0.15f;
           return shade(k.enemy, t, x, y);
         });
  p.poly({{8, -20}, {55, -20}, {47, -27}, {15, -27}}, [&](float, float ly, int x, int y) {
    return shade(k.enemy, 0.6f + 0.25f * (-20 - ly) / 7, x, y);
  });
  p.poly({{22, -27}, {41, -27}, {39, -34}, {25, -34}}, [&](float, float ly, int x, int y) {
    return shade(k.enemy, 0.55f + 0.35f * (-27 - ly) / 7, x, y);
  });
  // Vision slits and the red band.
  p.poly({{44, -23}, {50, -23}, {49, -24.5f}, {44, -24.5f}},
         [&](float, float, int x, int y) { return shade(k.track, 0.05f, x, y); });
  p.poly({{14, -12}, {24, -12}, {24, -16}, {14, -16}}, [&](float, float ly, int x, int y) {
    return shade(k.marking, ly < -14 ? 0.9f : 0.55f, x, y);
  });
  // Wheels come after the body and cover its lower edge, unlike on the tanks, where the hull is
  // painted over them.
  for (const Point& c : {Point{11, -6}, Point{29, -6}, Point{47, -6}}) {
    p.disc(c, 6.2f, [&, c](float lx, float ly, int x, int y) {
      const float d = std::hypot(lx - c.x, ly - c.y);
      if (d < 2.4f) return shade(k.steel, p.round_shade(c, 2.4f, x, y), x, y);
      // The tyre brightens only above the hub: max gives 0 for the lower half, and the shade
      // climbs from 0.15 to 0.55 at the very top.
      return shade(k.track, 0.15f + 0.4f * std::max(0.0f, -(ly - c.y)) / 6.2f, x, y);
    });
  }
  stamp(s.canvas, *layer, kInkBlack);
  return muzzle_of(frame, tip, pivot);
}

// There is no wrecked state here, so shade passes straight to lit. The gun goes first and the
// turret last, which hides the gun's root.
Muzzle draw_enemy_tank(Scene& s, const Frame& frame, float elevation) {
  auto layer = std::make_unique<Layer>();
  Painter p{s, *layer, frame};
  const Inks k = s.inks;
  auto shade = [&s](Ramp r, float t, int x, int y) { return lit(s, r, t, x, y); };

  const Point pivot = kEnemyTankPivot;
  const Point tip = along(pivot, elevation, 44);
  p.band(pivot, tip, 2.8f, [&](float lx, float ly, int x, int y) {
    const float off = (lx - pivot.x) * std::sin(elevation) + (ly - pivot.y) * std::cos(elevation);
    return shade(k.enemy, 0.55f - 0.3f * off, x, y);
  });
  // A thicker collar partway along the barrel, from 24 to 30 units out, placed along the same axis
  // so it follows the elevation.
  p.band(along(pivot, elevation, 24), along(pivot, elevation, 30), 4.4f,
         [&](float, float, int x, int y) { return shade(k.enemy, 0.45f, x, y); });

  p.poly({{6, 0}, {60, 0}, {68, -7}, {64, -13}, {2, -13}, {-2, -7}},
         [&](float lx, float ly, int x, int y) {
           float t = 0.1f;
           if (ly > -2.0f || ly < -11.5f)
             t = (static_cast<int>(std::floor(lx * 0.7f)) & 1) ? 0.45f : 0.2f;
           return shade(k.track, t, x, y);
         });
  for (int i = 0; i < 6; ++i) {
    // Six wheels 10.5 units apart, with centres from x = 8 to 60.5. The hull painted next overlaps
    // anything above ly = -12.
    const Point c{8.0f + 10.5f * static_cast<float>(i), -5.5f};
    p.disc(c, 4.0f, [&, c](float, float, int x, int y) {
      return shade(k.steel, p.round_shade(c, 4.0f, x, y) - 0.15f, x, y);
    });
  }
  p.poly({{-3, -12}, {68, -12}, {70, -17}, {62, -22}, {2, -22}, {-4, -17}},
         [&](float lx, float ly, int x, int y) {
           // From 0.3 at the bottom to 0.65 at the deck, with the front slope beyond lx = 62 a
           // little brighter.
           float t = 0.3f + 0.35f * (-12 - ly) / 10;
           if (lx > 62) t += 0.12f;
           return shade(k.enemy, t, x, y);
         });
  // A wide, flat turret set well back, with a red star.
  p.poly({{8, -22}, {50, -22}, {54, -27}, {48, -33}, {14, -34}, {6, -28}},
         [&](float, float ly, int x, int y) {
           return shade(k.enemy, 0.4f + 0.45f * (-22 - ly) / 12, x, y);
         });
  p.poly({{24, -34}, {34, -34}, {33, -37}, {25, -37}},
         [&](float, float, int x, int y) { return shade(k.enemy, 0.75f, x, y); });
  const auto pts = star_points({26, -27.5f}, 3.4f, 1.4f);
  p.poly({pts[0], pts[1], pts[2], pts[3], pts[4], pts[5], pts[6], pts[7], pts[8], pts[9]},
         [&](float, float, int x, int y) { return shade(k.marking, 0.85f, x, y); });
  stamp(s.canvas, *layer, kInkBlack);
  return muzzle_of(frame, tip, pivot);
}

// The snow ramp comes from the caller because Inks has none among the ramps filled here; it should
// match the ground of the picture.
Muzzle draw_emplacement(Scene& s, const Frame& frame, Ramp snow) {
  auto layer = std::make_unique<Layer>();
  Painter p{s, *layer, frame};
  const Inks k = s.inks;
  auto shade = [&s](Ramp r, float t, int x, int y) { return lit(s, r, t, x, y); };

  // The heavy gun first, reaching out of the casemate's slit.
  const Point pivot = kEmplacementPivot;
  const float e = kEmplacementElevation;
  const Point tip = along(pivot, e, 40);
  // Starts 4 units behind the pivot, which the casemate and its slit then cover, so the gun
  // appears to come from inside.
  p.band(along(pivot, e, -4), tip, 3.4f, [&](float lx, float ly, int x, int y) {
    const float off = (lx - pivot.x) * std::sin(e) + (ly - pivot.y) * std::cos(e);
    return shade(k.steel, 0.5f - 0.28f * off, x, y);
  });
  p.band(along(pivot, e, 35), tip, 4.8f,
         [&](float, float, int x, int y) { return shade(k.steel, 0.4f, x, y); });

  // Concrete casemate with a dark slit and snow on the roof.
  p.poly({{-16, 0}, {34, 0}, {30, -22}, {24, -33}, {-6, -36}, {-14, -28}},
         [&](float lx, float ly, int x, int y) {
           // The noise is sampled in local coordinates, so the mottling belongs to the concrete
           // and moves with the frame.
           float t = 0.35f + 0.4f * (-ly) / 36 + 0.08f * fbm(lx * 0.5f, ly * 0.5f, 5, 2);
           if (lx > 27) t -= 0.12f;
           return shade(k.enemy, t, x, y);
         });
  p.poly({{14, -23}, {29, -23}, {28, -29}, {15, -29}},
         [&](float, float, int x, int y) { return shade(k.track, 0.02f, x, y); });
  p.poly({{-7, -35}, {24, -32.5f}, {27, -29}, {18, -30.5f}, {6, -32}, {-12, -29}, {-14, -28.5f}},
         [&](float, float ly, int x, int y) {
           // Uses tone and not shade, so the scene's lights do not change the snow on the roof,
           // unlike the concrete below it.
           return tone(snow, 0.75f + 0.2f * (-29 - ly) / 6, x, y);
         });
  // Sandbags along the front.
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 6 - row; ++i) {
      // Each row is 5 units higher, one bag shorter and shifted by half a bag, like brickwork: 6,
      // 5 and 4 bags. The first bag of the second row is at (0, -8), over the joint between the
      // first two.
      const Point c{-4.0f + static_cast<float>(i) * 8.0f + static_cast<float>(row) * 4.0f,
                    -3.0f - static_cast<float>(row) * 5.0f};
      p.poly({{c.x - 4, c.y + 2.5f},
              {c.x + 4, c.y + 2.5f},
              {c.x + 4.5f, c.y},
              {c.x + 3.5f, c.y - 2.5f},
              {c.x - 3.5f, c.y - 2.5f},
              {c.x - 4.5f, c.y}},
             [&, c](float, float ly, int x, int y) {
               // Each bag is shaded on its own, from 0.85 along the top to 0.25 underneath, which
               // separates the bags without outlines.
               return shade(k.enemy, 0.55f - 0.3f * (ly - c.y) / 2.5f, x, y);
             });
    }
  // A red pennant on a pole.
  p.band({-8, -36}, {-8, -52}, 0.8f,
         [&](float, float, int x, int y) { return shade(k.track, 0.2f, x, y); });
  p.poly({{-8, -52}, {-8, -46}, {2, -49}},
         [&](float, float, int x, int y) { return shade(k.marking, 0.8f, x, y); });
  stamp(s.canvas, *layer, kInkBlack);
  return muzzle_of(frame, tip, pivot);
}

// ---- Effects ----------------------------------------------------------------

void draw_explosion(Scene& s, float cx, float cy, float r, std::uint32_t seed) {
  const Inks& k = s.inks;
  // Moves the noise window with the seed, so explosions differ in shape and not only in their
  // debris: a seed of 100 gives offsets 3 and 11.
  const float ox = static_cast<float>(seed % 97), oy = static_cast<float>(seed % 89);
  const int x0 = static_cast<int>(cx - r * 1.6f), x1 = static_cast<int>(cx + r * 1.6f);
  const int y0 = static_cast<int>(cy - r * 1.6f), y1 = static_cast<int>(cy + r * 1.4f);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - cx) / r,
                  dy = (static_cast<float>(y) + 0.5f - cy) / r;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float ang = std::atan2(dy, dx);
      // Sampled in units of r, so a large explosion has the same pattern as a small one, only
      // magnified.
      const float n = fbm(dx * 2.4f + ox, dy * 2.4f + oy, seed, 4);
      const float lobes = value_noise(ang * 2.2f + 10.0f, 3.0f, seed + 3);
      // The fire's outline in units of r. Noise breaks it up locally and lobes, which depends on
      // direction alone, pushes out whole tongues. With both at 0.5 the edge is at 0.97.
      const float edge = 0.62f + 0.45f * n + 0.25f * lobes;
      // Distance relative to the ragged edge: below 1 is fire, and from 1 to 1.35 is a smoke
      // fringe.
      const float q = d / edge;
      if (q < 1) {
        const float heat = 1 - q;
        // Hottest in the middle, where the shade goes past 1, and falling to about 0.18 at the
        // edge. The power below 1 keeps most of the ball bright and drops quickly near the rim.
        s.canvas.set(x, y,
                     tone(k.fire, 0.18f + 0.95f * std::pow(heat, 0.7f) + 0.2f * (n - 0.5f), x, y));
      } else if (q < 1.35f && dither_on((1.35f - q) / 0.35f, x, y)) {
        s.canvas.set(x, y, tone(k.smoke, 0.12f + 0.35f * n - 0.15f * dy, x, y));
      }
    }
  // Flying debris and embers.
  Rng rng{seed * 2654435761ull + 17};
  // Larger blasts throw more pieces: r = 20 gives 20. One in three is a glowing streak starting at
  // 0.7 r; the others are small dark specks.
  const int pieces = static_cast<int>(r * 0.8f) + 4;
  for (int i = 0; i < pieces; ++i) {
    const float a = uniform(rng, 0, 2 * kPi), len = uniform(rng, 0.9f, 1.9f) * r;
    const float sx = cx + std::cos(a) * r * 0.7f, sy = cy + std::sin(a) * r * 0.7f;
    const int ex = static_cast<int>(cx + std::cos(a) * len),
              ey = static_cast<int>(cy + std::sin(a) * len);
    if (i % 3 == 0) {
      draw_line(s.canvas, static_cast<int>(sx), static_cast<int>(sy), ex, ey, [&](int x, int y) {
        return tone(k.fire, 0.55f + 0.4f * hash01(x, y, seed), x, y);
      });
    } else {
      fill_rect(s.canvas, ex, ey, ex + 2, ey + 2, [&](int x, int y) {
        return tone(k.smoke, 0.05f + 0.1f * hash01(x, y, seed), x, y);
      });
    }
  }
}

void draw_smoke(Scene& s, float x, float y, float height, float drift, float width,
                std::uint32_t seed, float darkness) {
  const Inks& k = s.inks;
  Rng rng{seed * 7919ull + 5};
  // Puffs are spaced about a third of the width apart, so they overlap into one column. A height
  // of 60 and width of 20 give 8 steps, hence 9 puffs. width must not be zero.
  const int puffs = std::max(3, static_cast<int>(height / (width * 0.35f)));
  // Counts down so that the top of the column is painted first and the denser puffs near the
  // source lie over it.
  for (int i = puffs; i >= 0; --i) {
    const float t = static_cast<float>(i) / static_cast<float>(puffs);
    // The power makes the column leave its source almost upright and lean more as it rises,
    // reaching the full drift at the top.
    const float px = x + drift * std::pow(t, 1.4f) + uniform(rng, -1, 1) * width * 0.15f;
    const float py = y - height * t;
    const float pr = width * (0.3f + 0.7f * t) * uniform(rng, 0.8f, 1.15f);
    // A separate noise seed for each puff, or all of them would share the same ragged pattern
    // where they overlap.
    const std::uint32_t pseed = seed + static_cast<std::uint32_t>(i) * 13u;
    for (int yy = static_cast<int>(py - pr * 1.3f); yy <= static_cast<int>(py + pr * 1.3f); ++yy)
      for (int xx = static_cast<int>(px - pr * 1.3f); xx <= static_cast<int>(px + pr * 1.3f);
           ++xx) {
        const float dx = (static_cast<float>(xx) + 0.5f - px) / pr,
                    dy = (static_cast<float>(yy) + 0.5f - py) / pr;
        const float n =
            fbm(static_cast<float>(xx) * 0.12f, static_cast<float>(yy) * 0.12f, pseed, 3);
        const float d = std::sqrt(dx * dx + dy * dy) / (0.75f + 0.5f * n);
        if (d >= 1) continue;
        // Thin, ragged edges; denser middle. Older puffs high up thin out.
        const float density = std::min(1.0f, (1 - d) * 3.0f) * (1.0f - 0.45f * t * t);
        if (!dither_on(density, xx, yy)) continue;
        const float shade =
            (1 - darkness) * 0.75f - 0.28f * (dx + dy) * 0.5f - 0.2f * d + 0.2f * (n - 0.5f);
        // Smoke goes through lit, so lights in the scene brighten the side of the column near
        // them.
        s.canvas.set(xx, yy, lit(s, k.smoke, shade, xx, yy));
      }
  }
}

void draw_muzzle_flash(Scene& s, const Muzzle& m, float size) {
  const Inks& k = s.inks;
  const float ca = std::cos(m.angle), sa = std::sin(m.angle);
  // The centre lies a little over half the flash's size in front of the muzzle, so the flame does
  // not swallow the barrel.
  const Point c{m.at.x + ca * size * 0.55f, m.at.y + sa * size * 0.55f};
  // Spikes: a long one forward, two slanting, two short ones back.
  const std::array<float, 5> dirs{0.0f, 0.62f, -0.62f, 1.45f, -1.45f};
  // Matches dirs entry by entry; a new direction needs a length here as well.
  const std::array<float, 5> lens{2.0f, 1.2f, 1.2f, 0.7f, 0.7f};
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const float a = m.angle + dirs[i];
    const float len = size * lens[i];
    const Point tip{c.x + std::cos(a) * len, c.y + std::sin(a) * len};
    // 1.57 is a quarter turn, so l and r lie on either side of the centre and every spike has a
    // base 0.6 of size across.
    const Point l{c.x + std::cos(a + 1.57f) * size * 0.3f, c.y + std::sin(a + 1.57f) * size * 0.3f};
    const Point r{c.x + std::cos(a - 1.57f) * size * 0.3f, c.y + std::sin(a - 1.57f) * size * 0.3f};
    const std::array<Point, 3> tri{{l, tip, r}};
    fill_polygon(s.canvas, tri, [&](int x, int y) {
      const float d =
          std::hypot(static_cast<float>(x) + 0.5f - c.x, static_cast<float>(y) + 0.5f - c.y) / len;
      // Above full brightness at the centre, down to 0.6 at the tip. Dividing by the spike's own
      // len makes short spikes fade just as far as long ones.
      return tone(k.fire, 1.15f - 0.55f * d, x, y);
    });
  }
  // The flame ball, stretched along the shot.
  const float reach = size * 0.95f, width = size * 0.55f;
  // The box uses reach in both directions because the long side of the flame may point anywhere.
  for (int y = static_cast<int>(c.y - reach); y <= static_cast<int>(c.y + reach); ++y)
    for (int x = static_cast<int>(c.x - reach); x <= static_cast<int>(c.x + reach); ++x) {
      const float dx = static_cast<float>(x) + 0.5f - c.x, dy = static_cast<float>(y) + 0.5f - c.y;
      // Turns the offset into distances along and across the shot, each divided by its own
      // half-length, which makes the ball an ellipse aligned with the barrel.
      const float u = (dx * ca + dy * sa) / reach, v = (-dx * sa + dy * ca) / width;
      // The divisor differs from pixel to pixel, so the edge frays instead of forming a clean
      // curve.
      const float d = std::sqrt(u * u + v * v) / (0.8f + 0.35f * hash01(x, y, 5));
      if (d >= 1) continue;
      s.canvas.set(x, y, d < 0.35f ? kInkWhite : tone(k.fire, 1.2f - 0.6f * d, x, y));
    }
}

namespace {
// A quadratic curve from a to b whose control point is raised by lift. The curve itself rises only
// half of that at the middle: a lift of 40 puts t = 0.5 20 pixels above the straight line.
Point bow(Point a, Point b, float lift, float t) {
  const Point mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f - lift};
  const float u = 1 - t;
  return {u * u * a.x + 2 * u * t * mid.x + t * t * b.x,
          u * u * a.y + 2 * u * t * mid.y + t * t * b.y};
}
}  // namespace

void draw_shell_trail(Scene& s, Point a, Point b, float lift, bool dotted) {
  const Inks& k = s.inks;
  const float len = std::hypot(b.x - a.x, b.y - a.y) + lift;
  // About two samples per pixel, so the path has no holes. Adding lift to the straight distance
  // allows for the longer, curved way.
  const int steps = static_cast<int>(len * 2);
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const Point p = bow(a, b, lift, t);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    // Dots come from runs of three samples drawn and six skipped: 0 to 2 are drawn, 3 to 8 are
    // not. The last 15 percent is left unbroken so the trail joins the shell.
    if (dotted && ((i / 3) % 3 != 0) && t < 0.85f) continue;
    // The final fifth glows and is two rows thick, brightening from 0.55 to 0.85 at the shell.
    // Before that the smoke is dithered, thinnest at the starting end.
    if (t > 0.8f) {
      s.canvas.set(x, y, tone(k.fire, 0.55f + 1.5f * (t - 0.8f), x, y));
      s.canvas.set(x, y + 1, tone(k.fire, 0.35f + 1.5f * (t - 0.8f), x, y + 1));
    } else if (dither_on(0.35f + 0.65f * t, x, y)) {
      s.canvas.set(x, y, tone(k.smoke, 0.45f + 0.5f * t, x, y));
    }
  }
  // The shell and its glow.
  fill_ellipse(s.canvas, b.x, b.y, 3.5f, 2.5f,
               [&](int x, int y) { return tone(k.fire, 0.7f + 0.3f * hash01(x, y, 3), x, y); });
  // The white core has to follow the larger glow, which would otherwise cover it.
  fill_ellipse(s.canvas, b.x, b.y, 1.6f, 1.2f, solid(kInkWhite));
}

void draw_rocket(Scene& s, Point from, Point to, float lift, std::uint32_t seed) {
  const Inks& k = s.inks;
  // The loop takes every second step, so the puffs are about a pixel apart. If both ends coincide
  // without lift, steps is 0 and the loop does not run, so t never divides by zero.
  const int steps = static_cast<int>(std::hypot(to.x - from.x, to.y - from.y) + lift) * 2;
  // The smoke trail widens and thins out behind the rocket.
  for (int i = 0; i < steps; i += 2) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    Point p = bow(from, to, lift, t);
    // The wobble shrinks with 1 - t and is gone at the rocket, so the trail meets the tail exactly
    // while older smoke looks blown about.
    p.y += 3.0f * (value_noise(t * 7.0f, 0, seed) - 0.5f) * (1 - t);
    // From 3.6 pixels at the launch point down to 1 at the rocket, while the dithering below gets
    // denser the same way.
    const float r = 1.0f + 2.6f * (1 - t);
    fill_ellipse(s.canvas, p.x, p.y, r, r, [&](int x, int y) {
      const float shade = 0.55f + 0.4f * t - 0.2f * (static_cast<float>(y) + 0.5f - p.y) / r;
      return dither_on(0.3f + 0.6f * t, x, y) ? tone(k.smoke, shade, x, y) : -1;
    });
  }
  // The heading comes from the last twentieth of the curve, so the body lies along its path at the
  // end and not along the straight line from start to target.
  const Point back = bow(from, to, lift, 0.95f);
  const float a = std::atan2(to.y - back.y, to.x - back.x);
  const float ca = std::cos(a), sa = std::sin(a);
  const Point tail{to.x - ca * 8, to.y - sa * 8};
  // Glow, flame, body, nose, in that order: each covers part of the one before. to is the front of
  // the body and the tail is 8 pixels behind it.
  draw_glow(s, tail.x, tail.y, 7, k.fire, 0.9f);
  fill_band(s.canvas, tail, {tail.x - ca * 7, tail.y - sa * 7}, 3.2f, [&](int x, int y) {
    const float d =
        std::hypot(static_cast<float>(x) + 0.5f - tail.x, static_cast<float>(y) + 0.5f - tail.y) /
        7;
    return tone(k.fire, 1.1f - 0.6f * d, x, y);
  });
  fill_band(s.canvas, tail, to, 2.8f, [&](int x, int y) {
    // Signed distance from the body's axis, so the shading turns with the heading.
    const float off =
        -(static_cast<float>(x) + 0.5f - to.x) * sa + (static_cast<float>(y) + 0.5f - to.y) * ca;
    return tone(k.steel, 0.75f - 0.25f * off, x, y);
  });
  fill_band(s.canvas, {to.x - ca * 2.5f, to.y - sa * 2.5f}, {to.x + ca, to.y + sa}, 2.4f,
            [&](int x, int y) { return tone(k.marking, 0.7f, x, y); });
}

void draw_sparks(Scene& s, float cx, float cy, float radius, int count, std::uint32_t seed) {
  const Inks& k = s.inks;
  Rng rng{seed * 31ull + 1};
  for (int i = 0; i < count; ++i) {
    // The square root spreads the sparks evenly over the disc; without it they would crowd in the
    // middle. The lower limit of 0.02 keeps them at least 14 percent of the radius from the
    // centre.
    const float a = uniform(rng, 0, 2 * kPi), d = radius * std::sqrt(uniform(rng, 0.02f, 1.0f));
    const float x = cx + std::cos(a) * d, y = cy + std::sin(a) * d;
    const float len = uniform(rng, 1, 4);
    const float heat = uniform(rng, 0.6f, 1.1f);
    // Each streak runs on outwards in the direction in which its spark was thrown.
    draw_line(s.canvas, static_cast<int>(x), static_cast<int>(y),
              static_cast<int>(x + std::cos(a) * len), static_cast<int>(y + std::sin(a) * len),
              [&](int px, int py) { return tone(k.fire, heat, px, py); });
  }
}

void draw_spray(Scene& s, float cx, float cy, float radius, Ramp ramp, std::uint32_t seed) {
  Rng rng{seed * 131ull + 7};
  // Grows with the area, so the density looks the same at any size: a radius of 10 gives 90 drops.
  const int count = static_cast<int>(radius * radius * 0.9f);
  for (int i = 0; i < count; ++i) {
    // Thrown up and outwards along parabolas.
    const float a = uniform(rng, -kPi * 0.92f, -kPi * 0.08f);
    const float v = std::sqrt(uniform(rng, 0.02f, 1.0f)) * radius;
    const float t = uniform(rng, 0.2f, 1.0f);
    const float x = cx + std::cos(a) * v * 1.3f * t;
    // The first term is the throw and the last the fall, which grows with the square of t. With
    // radius 10, a drop thrown straight up at v = 10 is 4 pixels above cy at t = 1, after rising
    // 10 and falling 6.
    const float y = cy + std::sin(a) * v * t + 0.6f * radius * t * t;
    const int size = uniform(rng, 0, 1) < 0.25f ? 2 : 1;
    const float shade = uniform(rng, 0.45f, 1.0f);
    fill_rect(s.canvas, static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + size,
              static_cast<int>(y) + size,
              [&](int px, int py) { return tone(ramp, shade, px, py); });
  }
}

// Existing pixels are replaced, not blended, and the dithering lets the background show through
// between them. It therefore has to be drawn after whatever it should shine over. radius must not
// be zero.
void draw_glow(Scene& s, float cx, float cy, float radius, Ramp ramp, float strength) {
  for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
    for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
      const float d =
          std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) / radius;
      if (d >= 1) continue;
      const float g = strength * (1 - d) * (1 - d);
      // The factor lifts the density above the shade, so the inner part is solid. At strength 0.9,
      // half the radius gives a shade of 0.225 at a density of 0.36.
      if (dither_on(g * 1.6f, x, y)) s.canvas.set(x, y, tone(ramp, g, x, y));
    }
}

void draw_crater(Scene& s, float cx, float cy, float width) {
  const Inks& k = s.inks;
  // Roughly three times as wide as high, to look like a hole seen at a low angle. The upper
  // quarter of its height is lighter, as the far wall, and the rest is nearly black.
  fill_ellipse(s.canvas, cx, cy, width * 0.5f, width * 0.16f, [&](int x, int y) {
    const float dy = (static_cast<float>(y) + 0.5f - cy) / (width * 0.16f);
    return tone(k.smoke, dy < -0.5f ? 0.35f : 0.08f, x, y);
  });
}

}  // namespace picgen
