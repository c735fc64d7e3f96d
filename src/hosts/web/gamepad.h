#pragma once
// The page's gamepads: the browser's Gamepad API reports buttons and axes by
// number, laid out as its "standard" pad when it knows the pad. Each page
// pad has a place of its own, and they all share the one command line.

#include <array>
#include <cstdint>

#include "platform/pad_map.h"

namespace hosts::web {

// The browser numbers its pads from 0; a pad beyond these places is ignored.
struct PagePads {
  std::array<platform::PadState, 8> pads{};
  platform::PadLine line;
};

// The mapping's button for the button numbered `index`: on the standard
// layout by its place there; on any other pad its first buttons are A, B,
// X and Y.
platform::PadButton page_pad_button(int index, bool standard);

// A button's change, the left stick's vertical axis (axis 1 on either
// layout, -1 to 1 scaled to -32768 to 32767), and a pad gone. Nothing for
// a pad beyond the places.
platform::PadPresses page_pad_button_change(PagePads& p, int pad, int index, bool standard,
                                            bool down);
platform::PadPresses page_pad_axis(PagePads& p, int pad, int axis, int value);
void page_pad_gone(PagePads& p, int pad);

}  // namespace hosts::web
