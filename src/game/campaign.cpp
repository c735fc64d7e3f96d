#include "game/campaign.h"

#include <string>

#include "game/battle.h"
#include "picture/picture.h"
#include "platform/machine.h"
#include "platform/timing.h"

namespace game {

namespace {

void show(platform::Machine& m, std::string_view name) {
  std::string file_name(name);
  picture::show_picture(m, file_name, 0);
}

void show_and_wait(platform::Machine& m, std::string_view name) {
  show(m, name);
  platform::wait_for_key(m, 0);
}

}  // namespace

void run_campaign(platform::Machine& m) {
  platform::set_graphics_mode(m);
  show_and_wait(m, title_picture);
  platform::clear_screen(m);  // the only clear of the run
  show_and_wait(m, first_map_picture);

  PartyState state;
  EffectCounters effects;  // carried across stages, never reset
  for (const StageSpec& stage : stage_table) {
    state = stage.start;
    if (run_battle(m, stage, state, effects) == BattleOutcome::Defeat) {
      show_and_wait(m, defeat_picture);
      return;
    }
    for (const ScreenStep& step : stage.victory_screens) {
      show(m, step.picture);
      if (step.wait_after == Pause::until_key) platform::wait_for_key(m, 0);
    }
  }
}

}  // namespace game
