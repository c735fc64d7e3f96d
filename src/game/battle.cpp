#include "game/battle.h"

namespace game {

// Stand-in until the battle turn lands: every stage is won at once.
BattleOutcome run_battle(platform::Machine&, const StageSpec&, PartyState&, EffectCounters&) {
  return BattleOutcome::Victory;
}

}  // namespace game
