#include "platform/font.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using platform::font_glyph;
using platform::Glyph;

bool dot(const Glyph& g, int x, int y) { return (g[y] >> (7 - x)) & 1; }

TEST(Font, BlankAndFullCells) {
  for (std::uint8_t code : {0, 32, 255}) {
    for (std::uint8_t row : font_glyph(code)) EXPECT_EQ(row, 0) << "code " << int(code);
  }
  for (std::uint8_t row : font_glyph(219)) EXPECT_EQ(row, 0xFF);
}

TEST(Font, EveryOtherCodeIsDrawn) {
  for (int code = 1; code < 255; ++code) {
    if (code == 32) continue;
    bool any = false;
    for (std::uint8_t row : font_glyph(static_cast<std::uint8_t>(code))) any = any || row != 0;
    EXPECT_TRUE(any) << "code " << code;
  }
}

// Letters and digits leave column 7 empty so neighbours never touch, stand on
// row 6, and only the descenders reach row 7.
TEST(Font, LetterAndDigitExtents) {
  for (int code = 0; code < 128; ++code) {
    const bool alnum = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                       (code >= 'a' && code <= 'z');
    if (!alnum) continue;
    const Glyph& g = font_glyph(static_cast<std::uint8_t>(code));
    for (std::uint8_t row : g) EXPECT_EQ(row & 0x01, 0) << "column 7 of '" << char(code) << "'";
    const bool descender = code == 'g' || code == 'j' || code == 'p' || code == 'q' || code == 'y';
    EXPECT_EQ(g[7] != 0, descender) << "row 7 of '" << char(code) << "'";
    EXPECT_NE(g[6], 0) << "row 6 of '" << char(code) << "'";
  }
}

// Each line glyph must meet each cell edge exactly where its neighbour's
// matching arm begins: nothing where it has no arm, and the same single or
// double line pattern as '│' '║' (top and bottom) or '─' '═' (left and right).
TEST(Font, BoxDrawingArmsJoinAcrossCells) {
  enum Arm { N, S, D };  // no arm, single line, double line
  struct Case {
    std::uint8_t code;
    Arm up, down, left, right;
  };
  const Case cases[] = {
      {179, S, S, N, N}, {180, S, S, S, N}, {181, S, S, D, N}, {182, D, D, S, N}, {183, N, D, S, N},
      {184, N, S, D, N}, {185, D, D, D, N}, {186, D, D, N, N}, {187, N, D, D, N}, {188, D, N, D, N},
      {189, D, N, S, N}, {190, S, N, D, N}, {191, N, S, S, N}, {192, S, N, N, S}, {193, S, N, S, S},
      {194, N, S, S, S}, {195, S, S, N, S}, {196, N, N, S, S}, {197, S, S, S, S}, {198, S, S, N, D},
      {199, D, D, N, S}, {200, D, N, N, D}, {201, N, D, N, D}, {202, D, N, D, D}, {203, N, D, D, D},
      {204, D, D, N, D}, {205, N, N, D, D}, {206, D, D, D, D}, {207, S, N, D, D}, {208, D, N, S, S},
      {209, N, S, D, D}, {210, N, D, S, S}, {211, D, N, N, S}, {212, S, N, N, D}, {213, N, S, N, D},
      {214, N, D, N, S}, {215, D, D, S, S}, {216, S, S, D, D}, {217, S, N, S, N}, {218, N, S, N, S},
  };
  // The rows where a glyph meets the left (x = 0) or right (x = 7) edge.
  auto column = [](const Glyph& g, int x) {
    std::uint8_t bits = 0;
    for (int y = 0; y < 8; ++y) bits = static_cast<std::uint8_t>(bits | (dot(g, x, y) << y));
    return bits;
  };
  const std::uint8_t vertical[] = {0, font_glyph(179)[0], font_glyph(186)[0]};
  const std::uint8_t horizontal[] = {0, column(font_glyph(196), 0), column(font_glyph(205), 0)};
  ASSERT_NE(vertical[S], 0);
  ASSERT_NE(horizontal[S], 0);
  ASSERT_NE(vertical[S], vertical[D]);
  ASSERT_NE(horizontal[S], horizontal[D]);

  for (const Case& c : cases) {
    const Glyph& g = font_glyph(c.code);
    EXPECT_EQ(g[0], vertical[c.up]) << "top edge of code " << int(c.code);
    EXPECT_EQ(g[7], vertical[c.down]) << "bottom edge of code " << int(c.code);
    EXPECT_EQ(column(g, 0), horizontal[c.left]) << "left edge of code " << int(c.code);
    EXPECT_EQ(column(g, 7), horizontal[c.right]) << "right edge of code " << int(c.code);
  }
}

}  // namespace
