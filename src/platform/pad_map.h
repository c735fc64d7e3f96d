#pragma once
// A gamepad as a keyboard: the keys each button, the D-pad and the left
// stick type. Every host turns its pads' events into these calls and
// delivers the presses they give, so the game, its screens and its
// recordings see only keys that a keyboard types too.

#include <array>
#include <cstdint>

#include "platform/keys.h"

namespace platform {

// A pad's controls by their place on the common layout, whatever the pad
// prints on them. A pad without a known layout has its first buttons as A,
// B, X and Y and its hat as the D-pad.
enum class PadButton : std::uint8_t {
  a,
  b,
  x,
  y,
  back,
  start,
  guide,
  left_shoulder,
  right_shoulder,
  left_stick,
  right_stick,
  up,
  down,
  left,
  right,
  other,  // any further button, never held for a chord
};
inline constexpr int pad_button_count = 16;

// A button of a pad without a known layout, by its number: the first four
// are A, B, X and Y, the rest `other`.
PadButton unknown_pad_button(int button);

// What a control does.
enum class PadAction : std::uint8_t {
  proceed,   // a press that types nothing: leaves a waiting screen
  enter,     // Enter, or a press that types nothing when the line is empty
  clear,     // Esc: the line is empty again
  previous,  // the command number before the one on the line, alone on it
  next,      // the command number after it
};

struct PadRule {
  PadAction action;
  bool on_release;  // Back and Start act as they are let go, unless held together
};

// Indexed by PadButton. Back and Start held together are the break.
inline constexpr std::array<PadRule, pad_button_count> pad_rules{{
    {PadAction::enter, false},     // a
    {PadAction::clear, false},     // b
    {PadAction::proceed, false},   // x
    {PadAction::proceed, false},   // y
    {PadAction::proceed, true},    // back
    {PadAction::enter, true},      // start
    {PadAction::proceed, false},   // guide
    {PadAction::proceed, false},   // left_shoulder
    {PadAction::proceed, false},   // right_shoulder
    {PadAction::proceed, false},   // left_stick
    {PadAction::proceed, false},   // right_stick
    {PadAction::previous, false},  // up
    {PadAction::next, false},      // down
    {PadAction::proceed, false},   // left
    {PadAction::proceed, false},   // right
    {PadAction::proceed, false},   // other
}};

// The battle menu's numbers, through which up and down step.
inline constexpr std::uint8_t pad_commands = 6;

// The left stick counts as pushed past this much of its travel, and as back
// in the middle within the smaller one, so that a stick resting near the
// edge of the first does not step again and again.
inline constexpr int stick_pushed = 16384;
inline constexpr int stick_centred = 8192;

// What the command line holds, as far as the pads can tell from the keys
// sent: nothing, or the lone number they typed; a key from the keyboard or
// the touch keypad makes it unknown. Shared by every pad.
enum class LineKnown : std::uint8_t { empty, number, unknown };
struct PadLine {
  LineKnown known = LineKnown::empty;
  std::uint8_t number = 0;  // 1 to pad_commands while `known` is number
};

// One pad of its own: the buttons it holds and where its stick points.
struct PadState {
  std::uint32_t held = 0;  // a bit a PadButton
  bool chorded = false;    // Back and Start gave the break; quiet until both are let go
  std::int8_t stick = 0;   // -1 up, 0 in the middle, 1 down
};

// The presses one event gives, oldest first.
struct PadPresses {
  std::array<KeyPress, 2> presses{};
  int count = 0;
};

// A button pressed (`down`) or let go.
PadPresses pad_button(PadLine& line, PadState& pad, PadButton button, bool down);
// The left stick's vertical place, from -32768 (up) to 32767 (down).
PadPresses pad_stick(PadLine& line, PadState& pad, int y);
// A press from the keyboard or the keypad, which the pads did not type.
void note_other_press(PadLine& line, const KeyPress& press);

}  // namespace platform
