#include "game/effects.h"

namespace game {

// Stand-ins until the drawing primitives land: the scenes draw nothing.
void effect_tank_attack(platform::Machine&, EffectCounters&) {}
void effect_cannon_attack(platform::Machine&, EffectCounters&) {}
void effect_tank_special(platform::Machine&, EffectCounters&) {}
void effect_cannon_special(platform::Machine&, EffectCounters&) {}
void effect_combo(platform::Machine&, EffectCounters&) {}
void effect_enemy_attack(platform::Machine&, EffectCounters&) {}
void effect_enemy_special(platform::Machine&, EffectCounters&) {}

}  // namespace game
