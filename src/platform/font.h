#pragma once
// The 8×8 character set of the text console: all 256 code-page-437 codes,
// shaped after the PC's ROM font and drawn by this project.

#include <array>
#include <cstdint>

namespace platform {

// One character cell: row 0 at the top, bit 7 the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

// The glyph of a code-page-437 character code.
const Glyph& font_glyph(std::uint8_t code);

}  // namespace platform
