#include "platform/pad_map.h"

namespace platform {

PadButton unknown_pad_button(int button) {
  constexpr PadButton first[] = {PadButton::a, PadButton::b, PadButton::x, PadButton::y};
  return button >= 0 && button < 4 ? first[button] : PadButton::other;
}

namespace {

constexpr std::uint32_t bit(PadButton b) { return 1u << static_cast<unsigned>(b); }
constexpr std::uint32_t break_chord = bit(PadButton::back) | bit(PadButton::start);

constexpr KeyPress typed(std::uint8_t c) { return KeyPress{true, char_key(c)}; }
constexpr KeyPress nothing_typed{false, Key{}};
constexpr std::uint8_t enter_key = 13;
constexpr std::uint8_t esc_key = 27;
constexpr std::uint8_t ctrl_c = 3;

PadPresses one(KeyPress p) { return PadPresses{{p, KeyPress{}}, 1}; }

// Esc and then the number: whatever the line held, it holds just that.
PadPresses show_number(PadLine& line, std::uint8_t n) {
  line = PadLine{LineKnown::number, n};
  return PadPresses{{typed(esc_key), typed(static_cast<std::uint8_t>('0' + n))}, 2};
}

PadPresses act(PadLine& line, PadAction action) {
  const std::uint8_t now = line.known == LineKnown::number ? line.number : 0;
  switch (action) {
    case PadAction::proceed: return one(nothing_typed);
    case PadAction::enter: {
      // An empty line would read as 0, which only shows the battle screen
      // again; at a waiting screen the Enter would wait for the next line.
      const bool empty = line.known == LineKnown::empty;
      line = PadLine{};
      return one(empty ? nothing_typed : typed(enter_key));
    }
    case PadAction::clear: line = PadLine{}; return one(typed(esc_key));
    case PadAction::previous:
      return show_number(line, now <= 1 ? pad_commands : static_cast<std::uint8_t>(now - 1));
    case PadAction::next:
      return show_number(line, static_cast<std::uint8_t>(now % pad_commands + 1));
  }
  return {};
}

}  // namespace

PadPresses pad_button(PadLine& line, PadState& pad, PadButton button, bool down) {
  const PadRule rule = pad_rules[static_cast<std::size_t>(button)];
  if (button == PadButton::other) return down ? act(line, rule.action) : PadPresses{};
  const std::uint32_t b = bit(button);
  if (((pad.held & b) != 0) == down) return {};  // no change: nothing to do
  pad.held = down ? pad.held | b : pad.held & ~b;
  if (down && (pad.held & break_chord) == break_chord && !pad.chorded) {
    pad.chorded = true;
    line = PadLine{};
    return one(typed(ctrl_c));
  }
  if ((b & break_chord) != 0 && pad.chorded) {
    if ((pad.held & break_chord) == 0) pad.chorded = false;
    return {};
  }
  if (rule.on_release == down) return {};
  return act(line, rule.action);
}

PadPresses pad_stick(PadLine& line, PadState& pad, int y) {
  std::int8_t now = pad.stick;
  if (y <= -stick_pushed) {
    now = -1;
  } else if (y >= stick_pushed) {
    now = 1;
  } else if (y > -stick_centred && y < stick_centred) {
    now = 0;
  }
  if (now == pad.stick) return {};
  pad.stick = now;
  if (now == 0) return {};
  return act(line, now < 0 ? PadAction::previous : PadAction::next);
}

void note_other_press(PadLine& line, const KeyPress& press) {
  if (!press.queues) return;
  const bool empties = press.key == char_key(enter_key) || press.key == char_key(esc_key);
  line = empties ? PadLine{} : PadLine{LineKnown::unknown, 0};
}

}  // namespace platform
