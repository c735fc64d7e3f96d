#pragma once
// The units and effects that appear in many pictures, drawn by the same
// functions everywhere so the tank and the cannon always look alike.

#include <memory>

#include "raster.h"

namespace picgen {

// The ramps the shared sprites draw with; every picture with units adds them.
struct Inks {
  Ramp olive;     // the tank
  Ramp track;     // tracks and tyres
  Ramp steel;     // road wheels, hubs and small metal
  Ramp gunmetal;  // the cannon, grey-blue
  Ramp fire;      // flashes and fireballs, dark red to white
  Ramp smoke;     // dark to pale grey
  Ramp enemy;     // the stage enemy's hull
  Ramp marking;   // enemy red
};

// How a scene's light colours the units: stops are multiplied by `light`
// by the share `amount`.
struct Tint {
  Rgb light = rgb(255, 255, 255);
  float amount = 0;
};

enum class EnemyLook { desert_sand, forest_grey, snow_concrete, burnt };

Inks add_unit_inks(Palette& palette, EnemyLook enemy, Tint tint = {});

// A light source that brightens shading near it (a flash, a burning wreck).
struct Light {
  float x = 0, y = 0, radius = 1, strength = 0;
};

// One picture being drawn.
struct Scene {
  Canvas canvas;
  Palette palette = make_palette();
  Inks inks;
  std::vector<Light> lights;
  Rng rng;
  // Copies of the canvas at stages of the drawing, for pictures stored as a
  // base image with later images painted over it.
  std::vector<std::unique_ptr<Canvas>> keyframes;
  // Entries from here on are brought in only by the last image's local table.
  int late_entries_from = 256;
};

// Remembers the canvas as it is now as one stage of the drawing.
void keyframe(Scene& scene);

std::unique_ptr<Scene> new_scene(std::uint64_t seed);
float light_at(const Scene& scene, int x, int y);
// A ramp shade with the scene's lights added.
int lit(const Scene& scene, Ramp ramp, float t, int x, int y);

// Where a sprite stands: ground contact point, size, facing and tilt.
struct Frame {
  float x = 0, y = 0;
  float scale = 1;
  float facing = 1;  // +1 faces right (the player's side), -1 faces left
  float tilt = 0;    // radians, nose up positive
};
Point to_screen(const Frame& f, float lx, float ly);

// Unit poses. The barrel points of the result say where shots leave.
struct TankPose {
  Frame frame;
  float elevation = 0;  // barrel, radians
  float recoil = 0;     // barrel pulled back, in units
  bool wrecked = false;
};
struct CannonPose {
  Frame frame;
  float elevation = 0.22f;
  float recoil = 0;
  bool wrecked = false;
};
// A unit's muzzle in screen coordinates and the direction of fire (radians, screen).
struct Muzzle {
  Point at;
  float angle = 0;
};

// Where each unit's shot leaves, without drawing it (for lighting a scene first).
Muzzle tank_muzzle(const TankPose& pose);
Muzzle cannon_muzzle(const CannonPose& pose);
Muzzle armoured_car_muzzle(const Frame& frame, bool wrecked);
Muzzle enemy_tank_muzzle(const Frame& frame, float elevation);
Muzzle emplacement_muzzle(const Frame& frame);

Muzzle draw_tank(Scene& scene, const TankPose& pose);
Muzzle draw_cannon(Scene& scene, const CannonPose& pose);

// Enemies face left.
Muzzle draw_armoured_car(Scene& scene, const Frame& frame, bool wrecked);
Muzzle draw_enemy_tank(Scene& scene, const Frame& frame, float elevation);
Muzzle draw_emplacement(Scene& scene, const Frame& frame, Ramp snow);

// ---- Effects ----------------------------------------------------------------

void draw_explosion(Scene& scene, float cx, float cy, float radius, std::uint32_t seed);
void draw_smoke(Scene& scene, float x, float y, float height, float drift, float width,
                std::uint32_t seed, float darkness = 0.3f);
void draw_muzzle_flash(Scene& scene, const Muzzle& muzzle, float size);
// A shell in flight from a to b, its trail fading behind it; `lift` bows the path upward.
void draw_shell_trail(Scene& scene, Point a, Point b, float lift, bool dotted);
void draw_rocket(Scene& scene, Point from, Point to, float lift, std::uint32_t seed);
void draw_sparks(Scene& scene, float cx, float cy, float radius, int count, std::uint32_t seed);
// Spray of a ground material thrown up (snow, sand), coloured from the ramp.
void draw_spray(Scene& scene, float cx, float cy, float radius, Ramp ramp, std::uint32_t seed);
// A soft round glow painted in the ramp, densest at the centre.
void draw_glow(Scene& scene, float cx, float cy, float radius, Ramp ramp, float strength);
// A charred crater on the ground.
void draw_crater(Scene& scene, float cx, float cy, float width);

}  // namespace picgen
