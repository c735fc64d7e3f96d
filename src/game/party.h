#pragma once
// The game state of a battle: hit points and use counters, all signed 16-bit.

#include <cstdint>

namespace game {

struct PartyState {
  std::int16_t tank_hp = 0;
  std::int16_t cannon_hp = 0;
  std::int16_t enemy_hp = 0;
  std::int16_t tank_special_left = 0;    // command 3
  std::int16_t cannon_special_left = 0;  // command 4
  std::int16_t combo_left = 0;           // command 5
  std::int16_t repair_kits = 0;          // command 6
};

// Game arithmetic is 16-bit and wraps, as the original's integers did.
constexpr std::int16_t add16(std::int16_t a, int b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

}  // namespace game
