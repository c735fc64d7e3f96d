#pragma once
// The game's icon: the tank in front of the cannon on a plain sand tile,
// drawn with the picture generator's sprites at each size asked for.

#include <cstdint>
#include <vector>

namespace icon {

// A square image, four bytes a pixel (red, green, blue, alpha), top row first.
struct Image {
  int size = 0;
  std::vector<std::uint8_t> rgba;
};

// The largest size the icon is drawn at.
constexpr int kLargest = 256;

// Below this size the sprites are drawn at twice the size and halved, since
// their thin parts would fall between the pixels; at 16 pixels a pixel
// drawing of the two units stands in for them.
constexpr int kHalvedBelow = 48;

Image draw_icon(int size);

// The icon at `size` by drawing it at `size` / `factor` and repeating each
// pixel: for sizes past the largest.
Image enlarged(const Image& image, int factor);

// The maskable form for app launchers, which cut it to any shape: opaque
// sand to every edge, the icon in the middle half, well inside the circle
// of 80 % that every mask keeps.
Image maskable_icon(int size);

}  // namespace icon
