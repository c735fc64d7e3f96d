#pragma once
// Pictures of the kinds the loader meets, made up at run time: photo-like,
// noisy, flat with long runs. For the cross-checks and the benchmark.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "giflib_codec.h"

namespace sample_pictures {

using giflib_codec::GifImage;
using giflib_codec::Rgb;

// A ramp of `count` colours through the hues.
inline std::vector<Rgb> colour_ramp(int count) {
  std::vector<Rgb> table;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / count;
    auto channel = [t](double phase) {
      return static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(6.2832 * (t + phase)));
    };
    table.push_back({channel(0.0), channel(0.33), channel(0.67)});
  }
  return table;
}

// Smooth shading with a little grain, as a photograph quantised to 256
// colours looks to LZW.
inline std::vector<std::uint8_t> photo_like(int width, int height, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> grain(-2, 2);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double v = 128 + 60 * std::sin(x * 0.031 + y * 0.017) +
                       50 * std::cos(y * 0.043 - x * 0.011) + 10 * std::sin((x + y) * 0.13);
      const int level = static_cast<int>(v) + grain(rng);
      pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(std::clamp(level, 0, 255));
    }
  }
  return pixels;
}

inline std::vector<std::uint8_t> noisy(int width, int height, std::uint32_t seed,
                                       int colours = 256) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(colours));
  return pixels;
}

// A few large rectangles of flat colour.
inline std::vector<std::uint8_t> flat(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>((x / 80) * 4 + (y / 50) + (x > 200 && y > 120 ? 100 : 0));
    }
  }
  return pixels;
}

inline GifImage image_of(int left, int top, int width, int height, std::vector<std::uint8_t> pixels,
                         bool interlaced = false, std::vector<Rgb> local_table = {}) {
  GifImage image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.interlaced = interlaced;
  image.local_table = std::move(local_table);
  image.pixels = std::move(pixels);
  return image;
}

}  // namespace sample_pictures
