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
constexpr milliseconds trail_pause{8};       // at most 107 circles on the screen: 0.86 s
constexpr milliseconds enemy_ring_pause{6};  // 100 rings: 0.6 s
constexpr milliseconds enemy_step_pause{8};  // 100 steps of four rings: 0.8 s

// What follows a full-screen fill. A run is the fills with no pause between
// them once calm has dropped the holds.
enum class Fill {
  held,          // held for a display frame; another fill of the run follows
  painted_over,  // never held: the next fill of the run paints over it at once
  last,          // held for a display frame; the last fill of its run
};

// The corner (320, 200) is cut back to (319, 199): every pixel becomes c.
//
// Deviation: calm drops the holds and draws only the last fill of a run.
// Without holds the fills of a run follow each other within microseconds,
// but the window shows the screen at its next frame whenever a byte has
// changed, so it could still catch any one of them as a flash of its own.
// Drawn once, a run reaches the screen as one colour change, and the screen
// is the same at every pause and at the end. No scene then changes the whole
// screen's colour more than once (the combo's later runs paint the 15 already
// there), and the quickest the stage can go is a fill, the battle picture
// over it, and after an enemy scene of at least 0.6 s the next fill: no more
// than three changes a second.
void fill_screen(Machine& m, std::int16_t c, Fill then) {
  if (m.calm) {
    if (then == Fill::last) platform::fill_box(m, 0, 0, 320, 200, c);
    return;
  }
  platform::fill_box(m, 0, 0, 320, 200, c);
  if (then != Fill::painted_over) m.host.pause(fill_hold);
}

// A trail circle's outline ends `radius` pixels to either side of its centre
// on row 150, and row 150 is on the screen: the circle has a pixel there
// when its span across the row meets the screen's.
bool trail_circle_on_screen(int x, int radius) {
  return x - radius < platform::screen_width && x + radius >= 0;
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
    fill_screen(m, c, Fill::held);
    fill_screen(m, c, c == 20 ? Fill::last : Fill::held);
  }
}

void effect_combo(Machine& m, EffectCounters& fx) {
  for (int n = 0; n < 1000; ++n) {
    const std::int16_t x = add16(fx.sweep, 10);
    draw_circle(m, x, 150, fx.pulse, fx.trail);
    // Deviation: only a circle that reaches the screen is paced, so the trail
    // is seen moving and ends as it leaves the screen, instead of leaving
    // the screen unchanged for most of a second.
    if (trail_circle_on_screen(x, fx.pulse)) m.host.pause(trail_pause);
    fx.sweep = add16(fx.sweep, 3);
    fx.pulse = add16(fx.pulse, 1);
    if (fx.pulse == 16) fx.pulse = 0;
    fx.trail = add16(fx.trail, 1);
  }
  platform::wait_for_key(m, 1);
  for (std::int16_t i = 1; i <= 30; ++i) {
    // Deviation: only the fill of 15 is held, so that during each pause the
    // screen is all 15 as the scene means it, not yellow and white in turn.
    fill_screen(m, 14, Fill::painted_over);
    draw_circle(m, 150, 100, i, fx.flash);  // painted over at once
    fx.flash = add16(fx.flash, 5);
    fill_screen(m, 15, Fill::last);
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
