#include "hosts/web/gamepad.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using namespace hosts::web;

namespace {

std::string names(const PadPresses& p) {
  std::string s;
  for (int i = 0; i < p.count; ++i)
    s += (s.empty() ? "" : " ") + name_of_press(p.presses[static_cast<std::size_t>(i)]);
  return s;
}

}  // namespace

// The Gamepad API's standard layout by number, and any other pad's first buttons.
TEST(PagePads, ButtonsByTheirNumbers) {
  const struct {
    int index;
    bool standard;
    PadButton button;
  } cases[] = {
      {0, true, PadButton::a},
      {1, true, PadButton::b},
      {2, true, PadButton::x},
      {3, true, PadButton::y},
      {4, true, PadButton::left_shoulder},
      {5, true, PadButton::right_shoulder},
      {6, true, PadButton::other},
      {7, true, PadButton::other},
      {8, true, PadButton::back},
      {9, true, PadButton::start},
      {10, true, PadButton::left_stick},
      {11, true, PadButton::right_stick},
      {12, true, PadButton::up},
      {13, true, PadButton::down},
      {14, true, PadButton::left},
      {15, true, PadButton::right},
      {16, true, PadButton::guide},
      {17, true, PadButton::other},
      {-1, true, PadButton::other},
      {0, false, PadButton::a},
      {1, false, PadButton::b},
      {2, false, PadButton::x},
      {3, false, PadButton::y},
      {4, false, PadButton::other},
      {9, false, PadButton::other},
      {12, false, PadButton::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_pad_button(c.index, c.standard), c.button) << c.index << " " << c.standard;
  }
}

// Pads share the line; one gone lets go of all it held; the stick is axis 1.
TEST(PagePads, PadsShareTheLineAndForgetWhatAGoneOneHeld) {
  PagePads pads;
  EXPECT_EQ(names(page_pad_button_change(pads, 0, 13, true, true)), "Esc 1");
  EXPECT_EQ(names(page_pad_axis(pads, 1, 0, 32767)), "");
  EXPECT_EQ(names(page_pad_axis(pads, 1, 1, 32767)), "Esc 2");
  EXPECT_EQ(names(page_pad_button_change(pads, 1, 9, true, true)), "");
  page_pad_gone(pads, 1);
  // A pad at that place again starts at rest: its Start is a Start of its own.
  EXPECT_EQ(names(page_pad_button_change(pads, 1, 9, true, false)), "");
  EXPECT_EQ(names(page_pad_button_change(pads, 1, 9, true, true)), "");
  EXPECT_EQ(names(page_pad_button_change(pads, 1, 9, true, false)), "Enter");
  EXPECT_EQ(names(page_pad_button_change(pads, 8, 0, true, true)), "");
  EXPECT_EQ(names(page_pad_axis(pads, -1, 1, 32767)), "");
}
