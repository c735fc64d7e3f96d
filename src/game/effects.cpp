#include "game/effects.h"

#include <chrono>

#include "game/party.h"
#include "platform/draw.h"
#include "platform/machine.h"
#include "platform/timing.h"

namespace game {

using platform::draw_circle;
using platform::draw_line;
using platform::Machine;

namespace {

using std::chrono::milliseconds;

// Deviation: the original counted 1 to 30000 in a busy loop; a fixed
// real-time pause shows the rings one after another on any machine.
constexpr milliseconds busy_pause_length{10};

// Deviation: the original ran these loops as fast as it could draw; a short
// pause per step keeps each an animation of about a second on a fast
// machine, and every full-screen fill on the screen for a display frame.
constexpr milliseconds tank_fan_pause{10};   // 60 lines: 0.6 s
constexpr milliseconds cannon_fan_pause{6};  // 125 steps of five lines: 0.75 s
constexpr milliseconds fill_hold{20};        // one 60 Hz frame and some; 40 fills: 0.8 s
constexpr milliseconds trail_pause{1};       // 1000 circles: 1 s
constexpr milliseconds enemy_ring_pause{6};  // 100 rings: 0.6 s
constexpr milliseconds enemy_step_pause{8};  // 100 steps of four rings: 0.8 s

// The corner (320, 200) is cut back to (319, 199): every pixel becomes c.
void fill_screen(Machine& m, std::int16_t c) {
  platform::fill_box(m, 0, 0, 320, 200, c);
  m.host.pause(fill_hold);
}

}  // namespace

void busy_pause(Machine& m) { m.host.pause(busy_pause_length); }

void sweep_rings(Machine& m, EffectCounters& fx) {
  for (std::int16_t i = 1; i <= 100; ++i) {
    draw_circle(m, 50, 150, i, fx.sweep);
    fx.sweep = add16(fx.sweep, 2);
    busy_pause(m);
  }
}

void effect_tank_attack(Machine& m, EffectCounters&) {
  for (std::int16_t i = 1; i <= 100; ++i) {
    draw_circle(m, 50, 150, i, i);
    busy_pause(m);
  }
}

void effect_cannon_attack(Machine& m, EffectCounters& fx) { sweep_rings(m, fx); }

void effect_tank_special(Machine& m, EffectCounters& fx) {
  sweep_rings(m, fx);
  // The fan moves its own step counter: odd colours to 19, then even ones
  // to 18, then every second one from 20 to 100.
  std::int16_t i = 1;
  while (i <= 100) {
    draw_line(m, 50, 150, fx.sweep, i, i);
    m.host.pause(tank_fan_pause);
    fx.sweep = add16(fx.sweep, 1);
    i = add16(i, 1);
    if (i == 20) i = 1;
    i = add16(i, 1);
  }
}

void effect_cannon_special(Machine& m, EffectCounters& fx) {
  sweep_rings(m, fx);
  std::int16_t i = 1;
  while (i <= 200) {
    draw_line(m, 50, 140, fx.sweep, i, i);
    draw_line(m, 60, 160, fx.sweep, i, i);
    draw_line(m, 50, 150, fx.sweep, i, i);
    draw_line(m, 60, 150, fx.sweep, i, i);
    draw_line(m, 40, 150, fx.flash, fx.trail, i);
    m.host.pause(cannon_fan_pause);
    fx.sweep = add16(fx.sweep, 1);
    i = add16(i, 1);
    if (i == 50) i = 1;
    i = add16(i, 1);
  }
  platform::wait_for_key(m, 1);
  for (std::int16_t c = 1; c <= 20; ++c) {
    fill_screen(m, c);
    fill_screen(m, c);
  }
}

void effect_combo(Machine& m, EffectCounters& fx) {
  for (int n = 0; n < 1000; ++n) {
    draw_circle(m, add16(fx.sweep, 10), 150, fx.pulse, fx.trail);
    m.host.pause(trail_pause);
    fx.sweep = add16(fx.sweep, 3);
    fx.pulse = add16(fx.pulse, 1);
    if (fx.pulse == 16) fx.pulse = 0;
    fx.trail = add16(fx.trail, 1);
  }
  platform::wait_for_key(m, 1);
  for (std::int16_t i = 1; i <= 30; ++i) {
    fill_screen(m, 14);
    draw_circle(m, 150, 100, i, fx.flash);  // painted over at once
    fx.flash = add16(fx.flash, 5);
    fill_screen(m, 15);
    busy_pause(m);
  }
  for (std::int16_t i = 1; i <= 320; ++i) {
    draw_circle(m, 150, 100, i, i);
    busy_pause(m);
  }
}

void effect_enemy_attack(Machine& m, EffectCounters&) {
  for (std::int16_t i = 1; i <= 100; ++i) {
    draw_circle(m, 300, 150, i, i);
    m.host.pause(enemy_ring_pause);
  }
}

void effect_enemy_special(Machine& m, EffectCounters&) {
  for (std::int16_t i = 1; i <= 100; ++i) {
    draw_circle(m, 300, 160, i, i);
    draw_circle(m, 310, 150, i, i);
    draw_circle(m, 290, 140, i, i);
    draw_circle(m, 280, 130, i, i);
    m.host.pause(enemy_step_pause);
  }
}

}  // namespace game
