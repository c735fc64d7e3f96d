#include "hosts/web/gamepad.h"

namespace hosts::web {

using platform::PadButton;

namespace {

// The Gamepad API's standard layout, by button number.
constexpr std::array<PadButton, 17> standard_buttons{
    PadButton::a,
    PadButton::b,
    PadButton::x,
    PadButton::y,
    PadButton::left_shoulder,
    PadButton::right_shoulder,
    PadButton::other,
    PadButton::other,  // the triggers
    PadButton::back,
    PadButton::start,
    PadButton::left_stick,
    PadButton::right_stick,
    PadButton::up,
    PadButton::down,
    PadButton::left,
    PadButton::right,
    PadButton::guide,
};

platform::PadState* place(PagePads& p, int pad) {
  if (pad < 0 || pad >= static_cast<int>(p.pads.size())) return nullptr;
  return &p.pads[static_cast<std::size_t>(pad)];
}

}  // namespace

PadButton page_pad_button(int index, bool standard) {
  if (index < 0) return PadButton::other;
  if (standard) {
    return index < static_cast<int>(standard_buttons.size())
               ? standard_buttons[static_cast<std::size_t>(index)]
               : PadButton::other;
  }
  return platform::unknown_pad_button(index);
}

platform::PadPresses page_pad_button_change(PagePads& p, int pad, int index, bool standard,
                                            bool down) {
  platform::PadState* state = place(p, pad);
  if (state == nullptr) return {};
  return platform::pad_button(p.line, *state, page_pad_button(index, standard), down);
}

platform::PadPresses page_pad_axis(PagePads& p, int pad, int axis, int value) {
  platform::PadState* state = place(p, pad);
  if (state == nullptr || axis != 1) return {};
  return platform::pad_stick(p.line, *state, value);
}

void page_pad_gone(PagePads& p, int pad) {
  if (platform::PadState* state = place(p, pad)) *state = platform::PadState{};
}

}  // namespace hosts::web
