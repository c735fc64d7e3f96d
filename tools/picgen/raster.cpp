/*
 * Supplies the colour, dithering, noise and random-number functions behind the drawing kit. Ramps
 * put runs of related colours into the palette, and tone turns a shade into one of a ramp's
 * indices by weighing its fraction against a Bayer threshold. The noise is built in layers: fbm
 * sums value_noise, which blends hashed lattice values. Nothing here keeps hidden state: the
 * threshold table is constant, and the palette and generator belong to the caller, so equal inputs
 * give equal results.
 */
#include "raster.h"

#include <cassert>

namespace picgen {

Rgb mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto lerp = [t](std::uint8_t p, std::uint8_t q) {
    return static_cast<int>(
        std::lround(static_cast<float>(p) + (static_cast<float>(q) - static_cast<float>(p)) * t));
  };
  return rgb(lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b));
}

float luminance(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

Palette make_palette() {
  Palette p;
  // The PC's sixteen colours: handy accents, and what the final stage's
  // drawn flashes expect to find in the low entries.
  constexpr std::array<Rgb, 16> pc{{rgb(0, 0, 0), rgb(0, 0, 170), rgb(0, 170, 0), rgb(0, 170, 170),
                                    rgb(170, 0, 0), rgb(170, 0, 170), rgb(170, 85, 0),
                                    rgb(170, 170, 170), rgb(85, 85, 85), rgb(85, 85, 255),
                                    rgb(85, 255, 85), rgb(85, 255, 255), rgb(255, 85, 85),
                                    rgb(255, 85, 255), rgb(255, 255, 85), rgb(255, 255, 255)}};
  std::copy(pc.begin(), pc.end(), p.colours.begin());
  return p;
}

// Leaves next_free alone, so a ramp put at entry 16 or above can be overwritten by a later
// add_ramp.
Ramp put_ramp(Palette& palette, int base, std::initializer_list<Rgb> stops, int count) {
  assert(count >= 1 && base >= 0 && base + count <= 256 && stops.size() >= 1);
  const std::vector<Rgb> s(stops);
  for (int i = 0; i < count; ++i) {
    const float t = count == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(count - 1);
    // pos counts in stops: with 3 stops and 5 entries, entry 3 has t = 0.75 and pos = 1.5, halfway
    // between stops 1 and 2. The last entry lands exactly on the last stop, which has no successor
    // to mix with.
    const float pos = t * static_cast<float>(s.size() - 1);
    const std::size_t k = std::min(static_cast<std::size_t>(pos), s.size() - 1);
    const Rgb c = k + 1 < s.size() ? mix(s[k], s[k + 1], pos - static_cast<float>(k)) : s[k];
    palette.colours[static_cast<std::size_t>(base + i)] = c;
  }
  return {base, count};
}

Ramp add_ramp(Palette& palette, std::initializer_list<Rgb> stops, int count) {
  const Ramp r = put_ramp(palette, palette.next_free, stops, count);
  palette.next_free += count;
  return r;
}

// The ring is tested against the layer, not the canvas, so it stays one pixel wide and can't grow
// from its own pixels. Diagonal neighbours don't count.
void stamp(Canvas& canvas, const Layer& layer, int outline) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (layer.has(x, y)) {
        canvas.set(x, y, layer.ink.get(x, y));
      } else if (outline >= 0 && (layer.has(x - 1, y) || layer.has(x + 1, y) ||
                                  layer.has(x, y - 1) || layer.has(x, y + 1))) {
        canvas.set(x, y, outline);
      }
    }
}

namespace {
// Interleaves the bits of x ^ y and y, lowest first, so the lowest bits weigh most and
// neighbouring pixels get distant thresholds. The top left corner reads 0, 32 over 48, 16.
constexpr std::array<std::uint8_t, 64> make_bayer() {
  std::array<std::uint8_t, 64> m{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int v = 0;
      int xc = x ^ y, yc = y;
      for (int bit = 0; bit < 3; ++bit) {
        v = (v << 2) | ((((xc >> bit) & 1) << 1) | ((yc >> bit) & 1));
      }
      m[static_cast<std::size_t>(y * 8 + x)] = static_cast<std::uint8_t>(v);
    }
  return m;
}
constexpr auto kBayer = make_bayer();
}  // namespace

// The half step keeps thresholds between 1/128 and 127/128, so a coverage of 0 lights no pixel and
// 1 lights them all. The masks repeat the pattern for negative coordinates too.
float bayer(int x, int y) {
  return (static_cast<float>(kBayer[static_cast<std::size_t>((y & 7) * 8 + (x & 7))]) + 0.5f) /
         64.0f;
}

// For a ramp of 5 and t = 0.6, v is 2.4: step 2, or step 3 where the threshold is below 0.4, which
// holds for 26 of 64 pixels.
int tone(Ramp ramp, float t, int x, int y) {
  const float v = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(ramp.count - 1);
  const int i = static_cast<int>(v);
  const int step = (v - static_cast<float>(i)) > bayer(x, y) ? 1 : 0;
  return ramp.at(i + step);
}

bool dither_on(float coverage, int x, int y) { return coverage > bayer(x, y); }

std::uint32_t hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Keeps 24 bits, which a float holds exactly, so the result can't round up to 1.
float hash01(int x, int y, std::uint32_t seed) {
  return static_cast<float>(hash(x, y, seed) >> 8) / 16777216.0f;
}

// floor, unlike a plain cast, keeps the cells even below zero. The curve on tx and ty flattens at
// lattice points, which hides the cell edges.
float value_noise(float x, float y, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  const float c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Needs at least one octave, or it divides 0 by 0. Dividing by norm restores the range: three
// octaves weigh 0.5 + 0.25 + 0.125 = 0.875.
float fbm(float x, float y, std::uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * value_noise(x, y, seed + static_cast<std::uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
    x *= 2.03f;
    y *= 2.03f;
  }
  return sum / norm;
}

// Each call advances the state, so an added or removed draw changes every later value from that
// generator.
std::uint32_t next_u32(Rng& rng) {
  std::uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

float uniform(Rng& rng, float lo, float hi) {
  const float u = static_cast<float>(next_u32(rng) >> 8) / 16777216.0f;
  return lo + (hi - lo) * u;
}

// hi must not be below lo: at hi = lo - 1 the divisor would be 0. For 1 to 6 the remainder runs
// from 0 to 5.
int range(Rng& rng, int lo, int hi) {
  return lo + static_cast<int>(next_u32(rng) % static_cast<std::uint32_t>(hi - lo + 1));
}

}  // namespace picgen
