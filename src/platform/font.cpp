#include "platform/font.h"

namespace platform {

// Placeholder until the drawn table lands: every glyph a hollow box.
const Glyph& font_glyph(std::uint8_t) {
  static constexpr Glyph box{0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
  return box;
}

}  // namespace platform
