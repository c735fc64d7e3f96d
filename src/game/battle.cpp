#include "game/battle.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "picture/picture.h"
#include "platform/console.h"
#include "platform/line_input.h"
#include "platform/machine.h"
#include "platform/timing.h"

namespace game {

namespace {

using platform::Machine;

constexpr int command_row = 12;
constexpr std::int16_t repair_amount = 700;

// Rows 4 to 10 of the battle screen.
constexpr std::array<std::string_view, 7> menu{
    "Chose command:",     "Tank attack,Cannon Heal = 1", "Cannon attack,Tank Heal = 2",
    "Tank special = 3",   "Cannon special = 4",          "Tank and Cannon Combo-atack = 5",
    "Use repair kit = 6",
};

void show(Machine& m, std::string_view name) {
  std::string file_name(name);
  picture::show_picture(m, file_name, 0);
}

void show_scene(Machine& m, const Scene& scene, EffectCounters& effects) {
  if (scene.effect) {
    platform::scene_drawn(m, scene.drawn_name);
    scene.effect(m, effects);
  } else {
    show(m, scene.picture);
  }
}

void pause(Machine& m, Pause p) {
  switch (p) {
    case Pause::no_pause: break;
    case Pause::until_key: platform::wait_for_key(m, 0); break;
    case Pause::one_second: platform::wait_for_key(m, 1); break;
  }
}

std::optional<BattleOutcome> outcome(const PartyState& s) {
  if (s.enemy_hp <= 0) return BattleOutcome::Victory;
  if (s.tank_hp <= 0 || s.cannon_hp <= 0) return BattleOutcome::Defeat;
  return std::nullopt;
}

// The battle picture with the status rows and the menu, then the command.
std::int16_t battle_screen(Machine& m, const StageSpec& stage, const PartyState& s) {
  show(m, stage.battle_picture);
  platform::locate(m, 1, 1);
  platform::print_string(m, "Tank Hp = ");
  platform::print_integer(m, s.tank_hp);
  platform::print_line(m, " ");
  platform::locate(m, 2, 1);
  platform::print_string(m, "Cannon Hp = ");
  platform::print_integer(m, s.cannon_hp);
  platform::print_line(m, "");
  platform::locate(m, 3, 1);
  platform::print_string(m, "Enemy Hp =");
  platform::print_integer(m, s.enemy_hp);
  platform::print_line(m, "");
  for (std::size_t i = 0; i < menu.size(); ++i) {
    platform::locate(m, 4 + static_cast<int>(i), 1);
    platform::print_line(m, menu[i]);
  }
  // For a list of kept games, which shows where a game stands.
  m.host.trace("# hit points tank " + std::to_string(s.tank_hp) + ", cannon " +
               std::to_string(s.cannon_hp) + ", enemy " + std::to_string(s.enemy_hp));
  platform::locate(m, command_row, 1);  // row 11 keeps the picture
  const std::int16_t command = platform::read_integer_line(m);
  m.host.trace("# command " + std::to_string(command));
  return command;
}

std::int16_t* counter_of(PartyState& s, int command) {
  switch (command) {
    case 3: return &s.tank_special_left;
    case 4: return &s.cannon_special_left;
    case 5: return &s.combo_left;
    case 6: return &s.repair_kits;
    default: return nullptr;
  }
}

// Carries out a command; false when it was refused or is no command, which
// costs no turn.
bool resolve(Machine& m, const StageSpec& stage, PartyState& s, EffectCounters& effects,
             std::int16_t command) {
  if (command < 1 || command > 6) return false;
  if (std::int16_t* counter = counter_of(s, command)) {
    // Lowered before it is tested, refusals included.
    // Deviation: a counter at -32768 stays there rather than wrapping round
    // to 32767, so a spent command is refused for good.
    if (*counter > INT16_MIN) *counter = add16(*counter, -1);
    if (*counter <= 0) {
      platform::print_line(m, command == 6 ? "You have no more repair kits."
                                           : "You have no uses left for this attack.");
      pause(m, stage.pacing.refusal_pause[command - 3]);
      return false;
    }
  }
  if (command == 6) {
    platform::print_line(m, "Tank and Cannon got 700hp each.");
    s.tank_hp = add16(s.tank_hp, repair_amount);
    s.cannon_hp = add16(s.cannon_hp, repair_amount);
    pause(m, stage.pacing.after_repair);
    return true;
  }
  const CommandSpec& action = stage.commands[command - 1];
  show_scene(m, action.scene, effects);
  s.enemy_hp = add16(s.enemy_hp, -action.enemy_damage);
  if (command == 1) s.cannon_hp = add16(s.cannon_hp, action.heal_amount);
  if (command == 2) s.tank_hp = add16(s.tank_hp, action.heal_amount);
  pause(m, stage.pacing.after_command);
  return true;
}

void enemy_move(Machine& m, const StageSpec& stage, PartyState& s, EffectCounters& effects) {
  if (stage.pacing.enemy_prelude) {
    show(m, stage.battle_picture);
    platform::wait_for_key(m, 1);
  }
  platform::reseed(m.rng, static_cast<double>(platform::time_of_day(m)));
  const float r = platform::next(m.rng);
  const int choice = 1 + static_cast<int>(std::floor(3.0 * static_cast<double>(r)));
  m.host.trace("# enemy choice " + std::to_string(choice));
  const EnemyMoveSpec& move = choice == 3 ? stage.enemy_special : stage.enemy_normal;
  show_scene(m, move.scene, effects);
  s.tank_hp = add16(s.tank_hp, -move.unit_damage);
  s.cannon_hp = add16(s.cannon_hp, -move.unit_damage);
  pause(m, stage.pacing.after_enemy);
}

}  // namespace

BattleOutcome run_battle(Machine& m, const StageSpec& stage, PartyState& state,
                         EffectCounters& effects) {
  for (;;) {
    if (const auto end = outcome(state)) return *end;
    while (!resolve(m, stage, state, effects, battle_screen(m, stage, state))) {
    }
    if (const auto end = outcome(state)) return *end;
    enemy_move(m, stage, state, effects);
  }
}

}  // namespace game
