// Renders the console font as a 16 x 16 sheet of glyphs in code order, so
// the drawn character set can be checked by eye: each glyph scaled up, white
// on a dark cell, cells parted by a grid line.
//
// Usage: voldram-fontsheet OUTPUT.png

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/font.h"

namespace {

constexpr int kScale = 2;
constexpr int kGlyphsPerRow = 16;
constexpr int kCell = 8 * kScale;
constexpr int kGap = 1;
constexpr int kSide = kGlyphsPerRow * (kCell + kGap) + kGap;

constexpr std::uint8_t kInk = 255;
constexpr std::uint8_t kPaper = 24;
constexpr std::uint8_t kGrid = 96;

std::vector<std::uint8_t> render_sheet() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSide) * kSide, kGrid);
  for (int code = 0; code < 256; ++code) {
    const platform::Glyph& glyph = platform::font_glyph(static_cast<std::uint8_t>(code));
    const int left = kGap + (code % kGlyphsPerRow) * (kCell + kGap);
    const int top = kGap + (code / kGlyphsPerRow) * (kCell + kGap);
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        const bool dot = (glyph[y / kScale] >> (7 - x / kScale)) & 1;
        pixels[static_cast<std::size_t>(top + y) * kSide + left + x] = dot ? kInk : kPaper;
      }
    }
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> pixels = render_sheet();

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_GRAY;
  if (!png_image_write_to_file(&image, argv[1], 0, pixels.data(), kSide, nullptr)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], image.message);
    return 1;
  }
  return 0;
}
