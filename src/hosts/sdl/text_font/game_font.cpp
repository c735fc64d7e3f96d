// The window's text font in a build without GNU Unifont: the game's own
// 8×8 font, printable ASCII alone; every other character is said as its code.

#include <algorithm>

#include "hosts/sdl/text_font.h"
#include "platform/font.h"

namespace hosts::sdl {

namespace {

constexpr char32_t first = 0x20;
constexpr char32_t last = 0x7E;

std::array<FontGlyph, last - first + 1> ascii_glyphs() {
  std::array<FontGlyph, last - first + 1> glyphs{};
  for (char32_t c = first; c <= last; ++c) {
    FontGlyph& g = glyphs[c - first];
    g.code = c;
    const platform::Glyph& dots = platform::font_glyph(static_cast<std::uint8_t>(c));
    std::copy(dots.begin(), dots.end(), g.rows.begin());
  }
  return glyphs;
}

}  // namespace

std::span<const FontGlyph> text_font_glyphs() {
  static const std::array<FontGlyph, last - first + 1> glyphs = ascii_glyphs();
  return glyphs;
}

int text_font_height() { return 8; }

}  // namespace hosts::sdl
