#pragma once
// Everything in which the four stages differ, as constant data: one row per
// stage, its columns in the order of the stage tables of the design notes.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/effects.h"
#include "game/party.h"

namespace game {

enum class Pause : std::uint8_t {
  no_pause,    // go on at once
  until_key,   // wait_for_key(0)
  one_second,  // wait_for_key(1): up to a second, less if a key is pressed
};

using EffectScene = void (*)(platform::Machine&, EffectCounters&);

// A picture shown full-screen, or a drawn effect of the final stage, which
// has a name for those who cannot see it.
struct Scene {
  std::string_view picture;
  EffectScene effect = nullptr;
  std::string_view drawn_name{};
};

constexpr Scene picture(std::string_view name) { return Scene{name, nullptr}; }
constexpr Scene drawn(EffectScene effect, std::string_view name) { return Scene{{}, effect, name}; }

struct CommandSpec {
  Scene scene;
  std::int16_t enemy_damage;
  std::int16_t heal_amount;  // to the cannon for command 1, the tank for command 2
};

struct EnemyMoveSpec {
  Scene scene;
  std::int16_t unit_damage;  // taken from each unit
};

struct ScreenStep {
  std::string_view picture;
  Pause wait_after;
};

struct Pacing {
  Pause after_command;
  std::array<Pause, 4> refusal_pause;  // commands 3, 4, 5 and 6
  Pause after_repair;
  bool enemy_prelude;  // battle picture again and a second's pause before the enemy moves
  Pause after_enemy;
};

struct StageSpec {
  PartyState start;
  std::string_view battle_picture;
  std::array<CommandSpec, 5> commands;  // commands 1 to 5
  EnemyMoveSpec enemy_normal;           // choice 1 or 2
  EnemyMoveSpec enemy_special;          // choice 3
  std::span<const ScreenStep> victory_screens;
  Pacing pacing;
};

namespace detail {
using enum Pause;
inline constexpr std::array<ScreenStep, 3> victory1{
    {{"win1.gif", until_key}, {"upgrade.gif", until_key}, {"map2.gif", until_key}}};
inline constexpr std::array<ScreenStep, 3> victory2{
    {{"win1.gif", no_pause}, {"upgrade.gif", until_key}, {"map3.gif", until_key}}};
inline constexpr std::array<ScreenStep, 3> victory3{
    {{"win3.gif", until_key}, {"upgrade.gif", until_key}, {"map4.gif", until_key}}};
inline constexpr std::array<ScreenStep, 1> victory4{{{"ending.gif", until_key}}};

inline constexpr Pacing pictures_pacing{
    no_pause,                                      // after_command
    {until_key, until_key, until_key, until_key},  // refusal_pause 3, 4, 5, 6
    until_key,                                     // after_repair
    false,                                         // enemy_prelude
    no_pause,                                      // after_enemy
};
inline constexpr Pacing final_pacing{
    one_second,                                     // after_command
    {one_second, until_key, until_key, until_key},  // refusal_pause 3, 4, 5, 6
    one_second,                                     // after_repair
    true,                                           // enemy_prelude
    one_second,                                     // after_enemy
};
}  // namespace detail

inline constexpr std::array<StageSpec, 4> stage_table{{
    // Stage 1: the desert outpost
    {
        {2000, 2000, 1700, 3, 3, 2, 3},  // start: tank, cannon, enemy hp; specials, combo, kits
        "battle1.gif",
        {{
            {picture("tankatk1.gif"), 200, 100},
            {picture("canatk1.gif"), 200, 100},
            {picture("tankspc1.gif"), 500, 0},
            {picture("canspc1.gif"), 500, 0},
            {picture("combo1.gif"), 1000, 0},
        }},
        {picture("enemy1.gif"), 300},
        {picture("enemyc.gif"), 300},
        detail::victory1,
        detail::pictures_pacing,
    },
    // Stage 2: the forest
    {
        {2400, 2400, 2000, 3, 3, 2, 3},
        "battle2.gif",
        {{
            {picture("tank2.gif"), 200, 100},
            {picture("cannon2.gif"), 200, 100},
            {picture("tanks2.gif"), 500, 0},
            {picture("cannons2.gif"), 500, 0},
            {picture("combo2.gif"), 1000, 0},
        }},
        {picture("enemy2.gif"), 200},
        {picture("enemyc2.gif"), 400},
        detail::victory2,
        detail::pictures_pacing,
    },
    // Stage 3: the snow pass
    {
        {3000, 3000, 3500, 3, 3, 2, 3},
        "battle3.gif",
        {{
            {picture("tanka3.gif"), 300, 100},
            {picture("cannona3.gif"), 300, 100},
            {picture("tanks3.gif"), 700, 0},
            {picture("cannons3.gif"), 700, 0},
            {picture("combo3.gif"), 1200, 0},
        }},
        {picture("enemy3.gif"), 300},
        {picture("enemys3.gif"), 400},
        detail::victory3,
        detail::pictures_pacing,
    },
    // Stage 4: the fortress, every action drawn
    {
        {4000, 4000, 7000, 3, 3, 2, 4},
        "endbatt.gif",
        {{
            {drawn(effect_tank_attack, "tank attack"), 400, 200},
            {drawn(effect_cannon_attack, "cannon attack"), 400, 200},
            {drawn(effect_tank_special, "tank special"), 800, 0},
            {drawn(effect_cannon_special, "cannon special"), 800, 0},
            {drawn(effect_combo, "combo"), 1000, 0},
        }},
        {drawn(effect_enemy_attack, "enemy attack"), 300},
        {drawn(effect_enemy_special, "enemy special"), 500},
        detail::victory4,
        detail::final_pacing,
    },
}};

}  // namespace game
