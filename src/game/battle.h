#pragma once
// One stage's battle, turn by turn, from its first battle screen to its end.

#include "game/effects.h"
#include "game/party.h"
#include "game/stage_table.h"

namespace platform {
struct Machine;
}

namespace game {

enum class BattleOutcome : std::uint8_t { Victory, Defeat };

// Plays the stage with `state` already set to the stage's start values.
BattleOutcome run_battle(platform::Machine& m, const StageSpec& stage, PartyState& state,
                         EffectCounters& effects);

}  // namespace game
