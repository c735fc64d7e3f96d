#pragma once
// The game's pseudo-random generator: a 24-bit linear congruential state.

#include <cstdint>

namespace platform {

struct Rng {
  std::uint32_t rng_state = 327680;  // 24 bits
};

// Bits 8 to 23 of the state become w2 XOR w3 of the seed's IEEE 754 double
// form (w3 its most significant 16 bits); bits 0 to 7 are kept.
void reseed(Rng& rng, double seed);

// Advances the state and returns it scaled to 0 <= r < 1.
float next(Rng& rng);

}  // namespace platform
