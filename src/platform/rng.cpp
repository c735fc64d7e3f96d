#include "platform/rng.h"

#include <bit>
#include <cstring>

namespace platform {

void reseed(Rng& rng, double seed) {
#if defined(__cpp_lib_bit_cast)
  const auto bits = std::bit_cast<std::uint64_t>(seed);
#else
  // A standard library without bit_cast (the browser build's).
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
#endif
  const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto w3 = static_cast<std::uint32_t>(bits >> 48);
  rng.rng_state = (rng.rng_state & 0xFF) | ((w2 ^ w3) << 8);
}

float next(Rng& rng) {
  // Unsigned products wrap modulo 2^32, of which 2^24 is a factor.
  rng.rng_state = (rng.rng_state * 16598013u + 12820163u) & 0xFFFFFFu;
  return static_cast<float>(rng.rng_state) / 16777216.0f;
}

}  // namespace platform
