#include <gtest/gtest.h>

#include "platform/machine.h"
#include "test_machine.h"

using namespace platform;

namespace {

std::array<int, 3> entry(const Palette& p, int i) {
  return {p.components[3 * i], p.components[3 * i + 1], p.components[3 * i + 2]};
}

}  // namespace

TEST(DefaultPalette, Landmarks) {
  const struct {
    int index;
    std::array<int, 3> rgb;
  } cases[] = {
      {0, {0, 0, 0}},     {1, {0, 0, 42}},    {6, {42, 21, 0}},   {7, {42, 42, 42}},
      {8, {21, 21, 21}},  {14, {63, 63, 21}}, {15, {63, 63, 63}}, {16, {0, 0, 0}},
      {23, {24, 24, 24}}, {31, {63, 63, 63}}, {32, {0, 0, 63}},   {40, {63, 0, 0}},
      {44, {63, 63, 0}},  {48, {0, 63, 0}},   {55, {0, 16, 63}},  {56, {31, 31, 63}},
      {80, {45, 45, 63}}, {104, {0, 0, 28}},  {176, {0, 0, 16}},  {247, {11, 12, 16}},
      {248, {0, 0, 0}},   {255, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(entry(default_palette, c.index), c.rgb) << c.index;
}

TEST(PaletteWrites, FollowTheDacProtocol) {
  testing_support::TestMachine t;
  set_graphics_mode(*t);
  palette_set_write_index(*t, 255);
  for (const std::uint8_t v : {1, 2, 3, 70}) palette_write_component(*t, v);
  EXPECT_EQ(entry(t->display.palette, 255), (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(entry(t->display.palette, 0),
            (std::array<int, 3>{6, 0, 0}));  // 70 keeps its low six bits

  // A new index starts again at red.
  palette_write_component(*t, 9);
  palette_set_write_index(*t, 4);
  palette_write_component(*t, 11);
  EXPECT_EQ(entry(t->display.palette, 0), (std::array<int, 3>{6, 9, 0}));
  EXPECT_EQ(entry(t->display.palette, 4)[0], 11);
}
