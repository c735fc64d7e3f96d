#pragma once
// The drawn scenes of the final battle: rings, line fans, trails and
// full-screen flashes over the battle picture.

#include <cstdint>

namespace platform {
struct Machine;
}

namespace game {

// Shared by the scenes for the whole run: 0 at start, never reset.
struct EffectCounters {
  std::int16_t sweep = 0;  // ring colour; x of the fans' far ends; trail offset
  std::int16_t flash = 0;  // colour of the combo's flashes
  std::int16_t trail = 0;  // colour of the combo's trail
  std::int16_t pulse = 0;  // radius of the combo's trail, 0 to 15
};

// The short wait after each ring of the paused loops.
void busy_pause(platform::Machine& m);

// 100 rings of radius 1 to 100 around (50, 150) in the colours sweep,
// sweep + 2, ..., each followed by a busy_pause; sweep ends 200 higher.
void sweep_rings(platform::Machine& m, EffectCounters& fx);

void effect_tank_attack(platform::Machine& m, EffectCounters& fx);
void effect_cannon_attack(platform::Machine& m, EffectCounters& fx);
void effect_tank_special(platform::Machine& m, EffectCounters& fx);
void effect_cannon_special(platform::Machine& m, EffectCounters& fx);
void effect_combo(platform::Machine& m, EffectCounters& fx);
void effect_enemy_attack(platform::Machine& m, EffectCounters& fx);
void effect_enemy_special(platform::Machine& m, EffectCounters& fx);

}  // namespace game
