/*
 * Checks draw_line, fill_box and draw_circle by comparing the pixels they store with a set found
 * another way. fill_store floods the framebuffer with a background index, the primitive draws, and
 * changed_pixels collects what differs. The expected sets are written out, come from
 * reference_segment or rectangle, or are taken from a circle drawn wholly on the screen. Before a
 * comparison the store must be back at the background, or the pixels of an earlier drawing would
 * count. Pseudo-random cases use fixed seeds, so a failure repeats with the same numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw.h"
#include "platform/machine.h"
#include "test_machine.h"

using namespace platform;
using testing_support::TestMachine;

namespace {

using Pixel = std::pair<int, int>;  // x, y
using Pixels = std::set<Pixel>;

// Never a colour the cases draw with.
constexpr std::uint8_t background = 200;

// Covers the bytes past the visible screen too, so that a stray store there stands out from the
// background.
void fill_store(Machine& m, std::uint8_t value) {
  for (std::uint8_t& b : m.display.framebuffer.bytes) store_byte(b, value);
}

// Every byte of the whole store that is no longer the background; offsets
// past the screen count as pixels of row 200 and up, so a stray write shows.
Pixels changed_pixels(Machine& m, std::uint8_t expected_index, bool& wrong_index) {
  Pixels out;
  // Reset on entry, so a caller can pass the same variable for one drawing after another.
  wrong_index = false;
  const auto& bytes = m.display.framebuffer.bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t v = load_byte(bytes[i]);
    if (v == background) continue;
    // Offset 64000, the first past the screen, becomes (0, 200), which no expected set contains.
    out.insert({static_cast<int>(i % screen_width), static_cast<int>(i / screen_width)});
    if (v != expected_index) wrong_index = true;
  }
  return out;
}

// The pixels of an on-screen segment by the closed form: pixel k of the
// major axis sits a quarter pixel early on the minor one.
Pixels reference_segment(int x1, int y1, int x2, int y2) {
  // The quarter pixel shift is not symmetric, so the formula needs a fixed direction, left to
  // right. That makes the result the same for both orders of the ends.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  const int s = dy >= 0 ? 1 : -1;
  const int ady = std::abs(dy);
  Pixels out;
  // Takes the single point as well; with dx and ady both 0, the last branch would divide by zero.
  if (dx == 0) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) out.insert({x1, y});
  } else if (ady < dx) {
    // This is k * ady / dx + 3/4 rounded down. From (0, 0) to (10, 1), k = 2 gives 38 / 40 = 0 and
    // k = 3 gives 42 / 40 = 1, so the step to row 1 comes at x = 3.
    for (int k = 0; k <= dx; ++k)
      out.insert({x1 + k, y1 + s * ((4 * k * ady + 3 * dx) / (4 * dx))});
  } else {
    // The same rule with the axes exchanged; an exact diagonal comes here too. For 3 across and 10
    // down, k = 4 gives 78 / 40 = 1 and k = 5 gives 90 / 40 = 2.
    for (int k = 0; k <= ady; ++k)
      out.insert({x1 + (4 * k * dx + 3 * ady) / (4 * ady), y1 + s * k});
  }
  return out;
}

// Both corners are included and must be in order: with left > right or top > bottom the set is
// empty. One row or one column serves as the reference for a straight run.
Pixels rectangle(int left, int top, int right, int bottom) {
  Pixels out;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) out.insert({x, y});
  }
  return out;
}

enum class Shape { line, box, circle };

// One call and the pixels it must set. A case is checked either against an exact set or, when
// count is given, by the number of pixels and their bounding box.
struct DrawCase {
  const char* name;
  Shape shape;
  // Five values for a line or a box, four for a circle (centre, radius, colour). draw reads them
  // by position, so a shorter list would be read past its end.
  std::vector<std::int16_t> args;                // the primitive's arguments, colour last
  // Differs from the colour argument when that is outside 0 to 255: -1 draws with 15, while other
  // values keep their low byte, so 256 gives 0, 320 gives 64 and -2 gives 254.
  std::uint8_t index;                            // the palette index it must draw with
  // An empty set with count at -1 means that nothing at all may be drawn.
  Pixels exact;                                  // used when count is -1
  int count = -1;                                // otherwise: how many pixels ...
  int left = 0, top = 0, right = 0, bottom = 0;  // ... spanning this box
};

void draw(Machine& m, const DrawCase& c) {
  const auto& a = c.args;
  switch (c.shape) {
    case Shape::line: draw_line(m, a[0], a[1], a[2], a[3], a[4]); break;
    case Shape::box: fill_box(m, a[0], a[1], a[2], a[3], a[4]); break;
    case Shape::circle: draw_circle(m, a[0], a[1], a[2], a[3]); break;
  }
}

}  // namespace

TEST(Drawing, PixelSetsOfTheEdgeCases) {
  const Pixels shallow{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1},
                       {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}};
  const Pixels steep{{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5},
                     {2, 6}, {2, 7}, {3, 8}, {3, 9}, {3, 10}};
  const Pixels radius_two{{149, 98}, {150, 98},  {151, 98},  {149, 102}, {150, 102}, {151, 102},
                          {148, 99}, {148, 100}, {148, 101}, {152, 99},  {152, 100}, {152, 101}};
  // The boxes are called with 320 and 200, one past the last column and row, and must be cut to
  // 319 and 199.
  const Pixels whole_screen = rectangle(0, 0, 319, 199);
  // An end outside is moved to the edge and rounded, and the line is then traced between the new
  // ends. From (50, 150) to (400, 1), the line at x = 319 has y = 150 - 149 * 269 / 350, about
  // 35.48, so the reference runs to (319, 35). From (40, 150) to (150, 1000), row 199 is met at x
  // = 40 + 110 * 49 / 850, about 46.34, which gives 46.
  const DrawCase cases[] = {
      {"shallow line", Shape::line, {0, 0, 10, 1, 7}, 7, shallow},
      {"shallow line backwards", Shape::line, {10, 1, 0, 0, 7}, 7, shallow},
      {"steep line", Shape::line, {0, 0, 3, 10, 7}, 7, steep},
      {"steep line backwards", Shape::line, {3, 10, 0, 0, 7}, 7, steep},
      {"rising steep line", Shape::line, {5, 60, 9, 40, 7}, 7, reference_segment(5, 60, 9, 40)},
      {"diagonal", Shape::line, {0, 199, 199, 0, 7}, 7, reference_segment(0, 199, 199, 0)},
      {"horizontal run", Shape::line, {300, 5, 20, 5, 7}, 7, rectangle(20, 5, 300, 5)},
      {"vertical run", Shape::line, {8, 150, 8, 30, 7}, 7, rectangle(8, 30, 8, 150)},
      {"single point", Shape::line, {319, 199, 319, 199, 7}, 7, {{319, 199}}},
      {"cut at the right edge",
       Shape::line,
       {50, 150, 400, 1, 7},
       7,
       reference_segment(50, 150, 319, 35)},
      {"cut at the right edge, ends swapped",
       Shape::line,
       {400, 1, 50, 150, 7},
       7,
       reference_segment(50, 150, 319, 35)},
      {"cut at the bottom edge",
       Shape::line,
       {40, 150, 150, 1000, 7},
       7,
       reference_segment(40, 150, 46, 199)},
      {"cut at the bottom edge, ends swapped",
       Shape::line,
       {150, 1000, 40, 150, 7},
       7,
       reference_segment(40, 150, 46, 199)},
      {"cut at both ends", Shape::line, {-100, 100, 420, 100, 7}, 7, rectangle(0, 100, 319, 100)},
      // The cut point rounds halves away from zero: 0 + 0.5 gives 1, 1 - 0.5 gives 0.
      {"cut half rounded up", Shape::line, {-1, 0, 1, 1, 7}, 7, {{0, 1}, {1, 1}}},
      {"cut half rounded down", Shape::line, {1, 0, -1, 1, 7}, 7, {{0, 0}, {1, 0}}},
      // Both ends outside: the first end is cut first, the second against it
      // as it then stands, so the order of the ends shows.
      {"first end cut first", Shape::line, {-1, 1, 3, -1, 7}, 7, {{0, 0}}},
      {"first end cut first, ends swapped", Shape::line, {3, -1, -1, 1, 7}, 7, {{0, 0}, {1, 0}}},
      // Left and right are cut before top and bottom.
      {"left edge before top", Shape::line, {-1, -1, 0, 1, 7}, 7, {{0, 1}}},
      {"right edge before bottom", Shape::line, {320, 200, 319, 198, 7}, 7, {{319, 198}}},
      {"both ends above", Shape::line, {10, -5, 300, -1, 7}, 7, {}},
      {"both ends to the right", Shape::line, {320, 0, 4000, 199, 7}, 7, {}},
      {"passing outside a corner", Shape::line, {-10, 5, 5, -10, 7}, 7, {}},
      {"line colour -1", Shape::line, {0, 0, 10, 1, -1}, 15, shallow},
      {"line colour 256", Shape::line, {0, 0, 10, 1, 256}, 0, shallow},
      {"line colour 320", Shape::line, {0, 0, 10, 1, 320}, 64, shallow},
      {"line colour -2", Shape::line, {0, 0, 10, 1, -2}, 254, shallow},
      {"box over the whole screen", Shape::box, {0, 0, 320, 200, 7}, 7, whole_screen},
      {"box over the whole screen, corners swapped",
       Shape::box,
       {320, 200, 0, 0, 7},
       7,
       whole_screen},
      {"box with mixed corners", Shape::box, {10, 15, 5, 20, 7}, 7, rectangle(5, 15, 10, 20)},
      {"box cut at the bottom left",
       Shape::box,
       {-5, 190, 3, 250, 7},
       7,
       rectangle(0, 190, 3, 199)},
      {"box of one pixel", Shape::box, {4, 4, 4, 4, 7}, 7, {{4, 4}}},
      {"box off the screen", Shape::box, {-10, -10, -1, 50, 7}, 7, {}},
      {"box below the screen", Shape::box, {0, 200, 319, 300, 7}, 7, {}},
      {"box colour -1", Shape::box, {0, 0, 2, 2, -1}, 15, rectangle(0, 0, 2, 2)},
      {"box colour 256", Shape::box, {0, 0, 2, 2, 256}, 0, rectangle(0, 0, 2, 2)},
      {"box colour 320", Shape::box, {0, 0, 2, 2, 320}, 64, rectangle(0, 0, 2, 2)},
      {"circle radius 0", Shape::circle, {150, 100, 0, 7}, 7, {{150, 100}}},
      {"circle radius 1",
       Shape::circle,
       {150, 100, 1, 7},
       7,
       {{149, 100}, {151, 100}, {150, 99}, {150, 101}}},
      {"circle radius 2", Shape::circle, {150, 100, 2, 7}, 7, radius_two},
      {"circle radius 10", Shape::circle, {150, 100, 10, 7}, 7, {}, 52, 140, 92, 160, 108},
      {"circle radius 206",
       Shape::circle,
       {150, 100, 206, 7},
       7,
       {{317, 0}, {318, 1}, {319, 2}, {319, 198}, {318, 199}}},
      {"circle radius 207", Shape::circle, {150, 100, 207, 7}, 7, {{319, 0}, {319, 1}, {319, 199}}},
      {"circle radius 300", Shape::circle, {150, 100, 300, 7}, 7, {}},
      {"circle radius 0 off the screen", Shape::circle, {-1, 100, 0, 7}, 7, {}},
      {"circle colour -1",
       Shape::circle,
       {150, 100, 1, -1},
       15,
       {{149, 100}, {151, 100}, {150, 99}, {150, 101}}},
      {"circle colour 256", Shape::circle, {150, 100, 0, 256}, 0, {{150, 100}}},
      {"circle colour 320", Shape::circle, {150, 100, 0, 320}, 64, {{150, 100}}},
  };
  // One machine serves all the cases because the store is refilled before each. No graphics mode
  // is set; the primitives store their pixels all the same.
  TestMachine t;
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    fill_store(*t, background);
    draw(*t, c);
    bool wrong_index = false;
    const Pixels got = changed_pixels(*t, c.index, wrong_index);
    EXPECT_FALSE(wrong_index);
    if (c.count < 0) {
      EXPECT_EQ(got, c.exact);
      continue;
    }
    EXPECT_EQ(static_cast<int>(got.size()), c.count);
    // Without pixels the starting values below would only add misleading failures to the one on
    // the count.
    if (got.empty()) continue;
    // Start values beyond the screen on the opposite side, so the first pixel replaces all four.
    int left = 1000, top = 1000, right = -1, bottom = -1;
    for (const auto& [x, y] : got) {
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    EXPECT_GE(left, c.left);
    EXPECT_GE(top, c.top);
    EXPECT_LE(right, c.right);
    EXPECT_LE(bottom, c.bottom);
    // The box is otherwise only an outer limit; here the circle must touch all four sides. It
    // spans 21 columns but only 17 rows, being wider in pixels than it is high.
    if (c.count == 52) {  // radius 10 reaches its full span
      EXPECT_EQ(std::make_pair(left, right), std::make_pair(c.left, c.right));
      EXPECT_EQ(std::make_pair(top, bottom), std::make_pair(c.top, c.bottom));
    }
  }
}

// The incremental tracing gives the closed form's pixels for every segment
// between two points of a small grid, in both directions.
TEST(Drawing, TracingMatchesTheClosedForm) {
  TestMachine t;
  fill_store(*t, background);
  constexpr int origin_x = 100;
  constexpr int origin_y = 100;
  constexpr int size = 9;
  auto& bytes = t->display.framebuffer.bytes;
  // a and b number the 81 grid points row by row: a = 10 is (101, 101). All 6561 pairs are drawn,
  // so every segment comes in both directions and each point also as a segment of no length.
  for (int a = 0; a < size * size; ++a) {
    for (int b = 0; b < size * size; ++b) {
      const int x1 = origin_x + a % size;
      const int y1 = origin_y + a / size;
      const int x2 = origin_x + b % size;
      const int y2 = origin_y + b / size;
      draw_line(*t, static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
                static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2), 1);
      Pixels got;
      // Looks one pixel beyond the grid on each side and puts the background back in the same
      // pass, which spares refilling the whole store for every pair.
      for (int y = origin_y - 1; y <= origin_y + size; ++y) {
        for (int x = origin_x - 1; x <= origin_x + size; ++x) {
          std::uint8_t& byte = bytes[x + screen_width * y];
          if (load_byte(byte) != background) got.insert({x, y});
          store_byte(byte, background);
        }
      }
      ASSERT_EQ(got, reference_segment(x1, y1, x2, y2))
          << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
  }
  // And for long segments anywhere on the screen.
  std::uint32_t seed = 99;
  // A linear congruential step; unsigned overflow wraps, which the method relies on. The low eight
  // bits are dropped because they repeat after short periods in such a generator.
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  bool wrong = false;
  for (int n = 0; n < 300; ++n) {
    // The four initialisers run from left to right, so a seed fixes which number becomes which
    // coordinate.
    const int x1 = next(320), y1 = next(200), x2 = next(320), y2 = next(200);
    fill_store(*t, background);
    draw_line(*t, static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
              static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2), 1);
    ASSERT_EQ(changed_pixels(*t, 1, wrong), reference_segment(x1, y1, x2, y2))
        << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

// A segment with at most one end off the screen is cut to the same pixels
// whichever end comes first, and its on-screen end is always set.
TEST(Drawing, OneEndOutsideGivesTheSamePixelsEitherWay) {
  TestMachine t;
  std::uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  for (int n = 0; n < 300; ++n) {
    const int x1 = next(320);
    const int y1 = next(200);
    // x2 lies between -4000 and 3999 and y2 between -1200 and 1199, so the second end is mostly
    // outside but may also fall on the screen. The first end is always on it.
    const int x2 = next(8000) - 4000;
    const int y2 = next(2400) - 1200;
    bool wrong = false;
    fill_store(*t, background);
    draw_line(*t, static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
              static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2), 3);
    const Pixels forwards = changed_pixels(*t, 3, wrong);
    fill_store(*t, background);
    draw_line(*t, static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2),
              static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), 3);
    const Pixels backwards = changed_pixels(*t, 3, wrong);
    ASSERT_EQ(forwards, backwards) << x1 << "," << y1 << " to " << x2 << "," << y2;
    // Cutting may move only the outside end. If rounding shifted the other one, its pixel would be
    // missing here.
    ASSERT_TRUE(forwards.count({x1, y1})) << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

// Ends anywhere in the 16-bit range and circles of any size are cut without
// a store outside the screen.
TEST(Drawing, NothingIsStoredOutsideTheScreen) {
  TestMachine t;
  fill_store(*t, background);
  std::uint32_t seed = 777;
  // Takes the upper 16 bits of the state, so the whole signed range can occur.
  auto next16 = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int16_t>(seed >> 16);
  };
  // The drawings may pile up without a refill, since only the bytes past the visible screen are
  // examined afterwards.
  for (int n = 0; n < 2000; ++n) {
    const std::int16_t a = next16(), b = next16(), c = next16(), d = next16();
    draw_line(*t, a, b, c, d, 1);
    fill_box(*t, a, b, c, d, 1);
    // Dividing by 64 brings the centre to between -512 and 511, near enough for circles to cross
    // the screen. The mask clears the radius's sign bit, because a negative radius ends the
    // program.
    draw_circle(*t, static_cast<std::int16_t>(a / 64), static_cast<std::int16_t>(b / 64),
                static_cast<std::int16_t>(c & 0x7FFF), 1);
  }
  draw_circle(*t, 32767, -32768, 32767, 1);
  // The ends are 65535 apart on both axes, a difference that does not fit in 16 bits.
  draw_line(*t, -32768, -32768, 32767, 32767, 1);
  const auto& bytes = t->display.framebuffer.bytes;
  for (std::size_t i = visible_bytes; i < bytes.size(); ++i)
    ASSERT_EQ(load_byte(bytes[i]), background) << i;
}

// A circle reaching beyond the screen sets exactly the on-screen part of the
// same circle drawn wholly on it.
TEST(Drawing, ClippedCircleIsTheOnScreenPartOfTheWholeOne) {
  struct Case {
    int x, y, r;
  };
  // Each circle passes an edge or a corner. Drawn around (160, 100), the widest, radius 90, spans
  // x from 70 to 250 and still fits; a new case must fit there as well, or its reference would
  // itself be cut.
  const Case cases[] = {{10, 100, 30},  {300, 100, 40}, {160, 5, 20},
                        {160, 195, 20}, {0, 0, 50},     {319, 199, 90}};
  TestMachine t;
  bool wrong = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " radius " +
                 std::to_string(c.r));
    fill_store(*t, background);
    draw_circle(*t, 160, 100, static_cast<std::int16_t>(c.r), 9);
    Pixels expected;
    for (const auto& [x, y] : changed_pixels(*t, 9, wrong)) {
      // Moves the whole circle's pixel to the tested centre. For (10, 100) with radius 30, x = 130
      // becomes -20 and is dropped, while x = 190 becomes 40 and is kept.
      const int px = x - 160 + c.x;
      const int py = y - 100 + c.y;
      if (px >= 0 && px < screen_width && py >= 0 && py < screen_height) expected.insert({px, py});
    }
    // The reference circle has to go before the tested one is drawn, or its pixels would count as
    // changed.
    fill_store(*t, background);
    draw_circle(*t, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
                static_cast<std::int16_t>(c.r), 9);
    EXPECT_EQ(changed_pixels(*t, 9, wrong), expected);
  }
}

// For circles -1 is the only negative colour accepted and draws with 15; -2, which a line turns
// into 254, is an illegal call here.
TEST(Drawing, CircleRejectsNegativeRadiusAndColour) {
  const std::pair<std::int16_t, std::int16_t> cases[] = {
      {-1, 5}, {-32768, 0}, {3, -2}, {3, -32768}};
  for (const auto& [radius, colour] : cases) {
    SCOPED_TRACE(std::to_string(radius) + " " + std::to_string(colour));
    TestMachine t("key Enter\n");
    set_graphics_mode(*t);
    const int status =
        t.run([radius, colour](Machine& m) { draw_circle(m, 150, 100, radius, colour); });
    EXPECT_EQ(status, 1);
    const auto lines = t.trace_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "fatal_error 5");
    // The report wraps after 40 characters. The first 39 end with VOLDRAM; the first of the two
    // blanks after it fills column 40, where row_text does not show it, and the second begins row
    // 3. Hence the cuts at 39 and 40.
    const std::string report = "Illegal function call in module VOLDRAM  at address 1A7C:0E5A";
    EXPECT_EQ(t.row_text(2), report.substr(0, 39));
    EXPECT_EQ(t.row_text(3), report.substr(40));
  }
}
