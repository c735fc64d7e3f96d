#include "hosts/sdl/key_map.h"

#include <array>

namespace hosts::sdl {

// The platform's records and services, which this host serves.
using namespace platform;

namespace {

constexpr std::uint8_t bit(ModifierClass c) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(c));
}
constexpr std::uint8_t none = bit(ModifierClass::none);
constexpr std::uint8_t shift = bit(ModifierClass::shift);
constexpr std::uint8_t ctrl = bit(ModifierClass::ctrl);
constexpr std::uint8_t alt = bit(ModifierClass::alt);

enum class Yield : std::uint8_t {
  character,
  special,
  fullscreen,
  screenshot,
  calm,
  narration,
  play_on
};

// Keys first to last (keycodes in order) with one of `mods` held give
// `base` + their distance from `first`, as a character or as the number of
// a special key. The first matching rule wins.
struct KeyRule {
  SDL_Keycode first;
  SDL_Keycode last;
  std::uint8_t mods;
  Yield yield;
  SpecialKey special;
  std::uint8_t base;
};

constexpr KeyRule character(SDL_Keycode key, std::uint8_t mods, std::uint8_t c) {
  return {key, key, mods, Yield::character, SpecialKey::none, c};
}
constexpr KeyRule special(SDL_Keycode key, std::uint8_t mods, SpecialKey s) {
  return {key, key, mods, Yield::special, s, 0};
}
constexpr KeyRule fullscreen(SDL_Keycode key, std::uint8_t mods) {
  return {key, key, mods, Yield::fullscreen, SpecialKey::none, 0};
}
constexpr KeyRule screenshot(SDL_Keycode key, std::uint8_t mods) {
  return {key, key, mods, Yield::screenshot, SpecialKey::none, 0};
}
constexpr KeyRule calm_switch(SDL_Keycode key, std::uint8_t mods) {
  return {key, key, mods, Yield::calm, SpecialKey::none, 0};
}
constexpr KeyRule narration_repeat(SDL_Keycode key, std::uint8_t mods) {
  return {key, key, mods, Yield::narration, SpecialKey::none, 0};
}
constexpr KeyRule play_on(SDL_Keycode key, std::uint8_t mods) {
  return {key, key, mods, Yield::play_on, SpecialKey::none, 0};
}

// Every key that arrives without text, as the line editor expects it: the
// PC keyboard's codes for Enter, Backspace, Tab and Esc, its extended keys,
// and its Ctrl and Alt combinations.
constexpr std::array key_rules{
    fullscreen(SDLK_RETURN, alt),
    fullscreen(SDLK_KP_ENTER, alt),
    fullscreen(SDLK_F11, none),
    screenshot(SDLK_F12, none),
    calm_switch(SDLK_F9, none),
    narration_repeat(SDLK_F2, none),
    play_on(SDLK_F5, none),
    character(SDLK_RETURN, none | shift, 13),
    character(SDLK_KP_ENTER, none | shift, 13),
    character(SDLK_RETURN, ctrl, 10),
    character(SDLK_KP_ENTER, ctrl, 10),
    character(SDLK_BACKSPACE, none | shift, 8),
    character(SDLK_TAB, none, 9),
    special(SDLK_TAB, shift, SpecialKey::shift_tab),
    character(SDLK_ESCAPE, none | shift, 27),
    special(SDLK_UP, none | shift, SpecialKey::up),
    special(SDLK_DOWN, none | shift, SpecialKey::down),
    special(SDLK_LEFT, none | shift, SpecialKey::left),
    special(SDLK_RIGHT, none | shift, SpecialKey::right),
    special(SDLK_HOME, none | shift, SpecialKey::home),
    special(SDLK_END, none | shift, SpecialKey::end),
    special(SDLK_PAGEUP, none | shift, SpecialKey::page_up),
    special(SDLK_PAGEDOWN, none | shift, SpecialKey::page_down),
    special(SDLK_INSERT, none | shift, SpecialKey::insert),
    special(SDLK_DELETE, none | shift, SpecialKey::del),
    special(SDLK_LEFT, ctrl, SpecialKey::ctrl_left),
    special(SDLK_RIGHT, ctrl, SpecialKey::ctrl_right),
    special(SDLK_HOME, ctrl, SpecialKey::ctrl_home),
    special(SDLK_END, ctrl, SpecialKey::ctrl_end),
    special(SDLK_PAGEUP, ctrl, SpecialKey::ctrl_page_up),
    special(SDLK_PAGEDOWN, ctrl, SpecialKey::ctrl_page_down),
    special(SDLK_PAUSE, ctrl, SpecialKey::ctrl_break),
    KeyRule{SDLK_F1, SDLK_F12, none, Yield::special, SpecialKey::function, 1},
    KeyRule{SDLK_F1, SDLK_F12, shift | ctrl | alt, Yield::special, SpecialKey::modified_function,
            1},
    KeyRule{SDLK_a, SDLK_z, ctrl, Yield::character, SpecialKey::none, 1},
    KeyRule{SDLK_a, SDLK_z, alt, Yield::special, SpecialKey::alt_char, 'A'},
    KeyRule{SDLK_0, SDLK_9, alt, Yield::special, SpecialKey::alt_char, '0'},
    KeyRule{SDLK_MINUS, SDLK_MINUS, alt, Yield::special, SpecialKey::alt_char, '-'},
    KeyRule{SDLK_EQUALS, SDLK_EQUALS, alt, Yield::special, SpecialKey::alt_char, '='},
    special(SDLK_2, ctrl, SpecialKey::ctrl_2),
    character(SDLK_6, ctrl, 30),
    character(SDLK_MINUS, ctrl, 31),
    character(SDLK_LEFTBRACKET, ctrl, 27),
    character(SDLK_BACKSLASH, ctrl, 28),
    character(SDLK_RIGHTBRACKET, ctrl, 29),
};

// The keypad with Num Lock off is the cursor block.
struct KeypadKey {
  SDL_Keycode keypad;
  SDL_Keycode cursor;
};
constexpr std::array keypad_cursor_keys{
    KeypadKey{SDLK_KP_1, SDLK_END},      KeypadKey{SDLK_KP_2, SDLK_DOWN},
    KeypadKey{SDLK_KP_3, SDLK_PAGEDOWN}, KeypadKey{SDLK_KP_4, SDLK_LEFT},
    KeypadKey{SDLK_KP_6, SDLK_RIGHT},    KeypadKey{SDLK_KP_7, SDLK_HOME},
    KeypadKey{SDLK_KP_8, SDLK_UP},       KeypadKey{SDLK_KP_9, SDLK_PAGEUP},
    KeypadKey{SDLK_KP_0, SDLK_INSERT},   KeypadKey{SDLK_KP_PERIOD, SDLK_DELETE},
};

bool is_keypad_text(SDL_Keycode sym) {
  return (sym >= SDLK_KP_1 && sym <= SDLK_KP_PERIOD) || sym == SDLK_KP_DIVIDE ||
         sym == SDLK_KP_MULTIPLY || sym == SDLK_KP_MINUS || sym == SDLK_KP_PLUS;
}

bool is_modifier_or_lock(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
  }
}

std::optional<KeyDown> from_rules(SDL_Keycode sym, ModifierClass mods) {
  for (const KeyRule& r : key_rules) {
    if (sym < r.first || sym > r.last || (r.mods & bit(mods)) == 0) continue;
    const auto n = static_cast<std::uint8_t>(r.base + (sym - r.first));
    switch (r.yield) {
      case Yield::fullscreen: return KeyDown{KeyDownKind::toggle_fullscreen, Key{}};
      case Yield::screenshot: return KeyDown{KeyDownKind::screenshot, Key{}};
      case Yield::calm: return KeyDown{KeyDownKind::toggle_calm, Key{}};
      case Yield::narration: return KeyDown{KeyDownKind::repeat_narration, Key{}};
      case Yield::play_on: return KeyDown{KeyDownKind::play_on, Key{}};
      case Yield::character: return KeyDown{KeyDownKind::queue, char_key(n)};
      case Yield::special: return KeyDown{KeyDownKind::queue, special_key(r.special, n)};
    }
  }
  return std::nullopt;
}

// Decodes one UTF-8 sequence at `pos`; malformed bytes decode as nothing.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else
    return std::nullopt;
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size()) return std::nullopt;
    const auto b = static_cast<unsigned char>(text[pos]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
    ++pos;
  }
  return c;
}

bool is_alt(SDL_Keycode sym) { return sym == SDLK_LALT || sym == SDLK_RALT; }

void deliver_alt(KeyInput& input, const PressSink& sink) {
  if (!input.alt_pending) return;
  input.alt_pending = false;
  sink(KeyPress{false, Key{}});
}

void deliver_pending(KeyInput& input, const PressSink& sink) {
  if (!input.press_pending) return;
  input.press_pending = false;
  sink(KeyPress{false, Key{}});
}

}  // namespace

PressSink into(Keyboard& keyboard) {
  return [&keyboard](const KeyPress& press) { deliver_press(keyboard, press); };
}

ModifierClass modifier_class(std::uint16_t mod) {
  const bool has_ctrl = (mod & KMOD_CTRL) != 0;
  const bool has_alt = (mod & KMOD_ALT) != 0;
  // AltGr: the Mode key on X11, Ctrl with Alt where the system reports it so.
  if ((mod & KMOD_MODE) != 0 || (has_ctrl && has_alt)) return ModifierClass::altgr;
  if (has_alt) return ModifierClass::alt;
  if (has_ctrl) return ModifierClass::ctrl;
  if ((mod & KMOD_SHIFT) != 0) return ModifierClass::shift;
  return ModifierClass::none;
}

KeyDown classify_key_down(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod) {
  if (is_modifier_or_lock(sym)) return KeyDown{KeyDownKind::press_only, Key{}};
  const ModifierClass mods = modifier_class(mod);
  if ((mod & KMOD_NUM) == 0) {
    for (const KeypadKey& k : keypad_cursor_keys) {
      if (k.keypad == sym) sym = k.cursor;
    }
    if (sym == SDLK_KP_5) return KeyDown{KeyDownKind::queue, special_key(SpecialKey::other)};
  }
  // Ctrl and Alt with a digit go by the key's place on the number row, so
  // that layouts whose digits need Shift still have Alt+1 and Ctrl+2.
  if ((mods == ModifierClass::ctrl || mods == ModifierClass::alt) && scancode >= SDL_SCANCODE_1 &&
      scancode <= SDL_SCANCODE_0) {
    sym = scancode == SDL_SCANCODE_0 ? SDLK_0 : SDLK_1 + (scancode - SDL_SCANCODE_1);
  }
  if (const auto rule = from_rules(sym, mods)) return *rule;
  if (mods == ModifierClass::ctrl || mods == ModifierClass::alt) {
    return KeyDown{KeyDownKind::queue, special_key(SpecialKey::other)};
  }
  if ((sym & SDLK_SCANCODE_MASK) == 0 || is_keypad_text(sym)) {
    return KeyDown{KeyDownKind::text_follows, Key{}};
  }
  return KeyDown{KeyDownKind::queue, special_key(SpecialKey::other)};
}

WindowKey on_key_down(KeyInput& input, const PressSink& sink, SDL_Keycode sym,
                      SDL_Scancode scancode, std::uint16_t mod) {
  deliver_pending(input, sink);
  input.drop_text = true;
  const KeyDown down = classify_key_down(sym, scancode, mod);
  if (is_alt(sym)) {
    input.alt_pending = true;  // a held Alt repeating is still one press
    return WindowKey::none;
  }
  if (down.kind == KeyDownKind::toggle_fullscreen) {
    input.alt_pending = false;
    return WindowKey::toggle_fullscreen;
  }
  deliver_alt(input, sink);
  switch (down.kind) {
    case KeyDownKind::queue: sink(KeyPress{true, down.key}); break;
    case KeyDownKind::text_follows:
      input.drop_text = false;
      input.press_pending = true;
      break;
    case KeyDownKind::press_only: sink(KeyPress{false, Key{}}); break;
    case KeyDownKind::toggle_fullscreen: return WindowKey::toggle_fullscreen;
    case KeyDownKind::screenshot: return WindowKey::screenshot;
    case KeyDownKind::toggle_calm: return WindowKey::toggle_calm;
    case KeyDownKind::repeat_narration: return WindowKey::repeat_narration;
    case KeyDownKind::play_on: return WindowKey::play_on;
  }
  return WindowKey::none;
}

void on_key_up(KeyInput& input, const PressSink& sink, SDL_Keycode sym) {
  if (is_alt(sym)) deliver_alt(input, sink);
}

void on_text_input(KeyInput& input, const PressSink& sink, std::string_view utf8) {
  if (input.drop_text) return;
  // Each character is a press of its own; the first is the key-down's.
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto c = next_code_point(utf8, pos);
    const auto byte = c ? cp437_from_unicode(*c) : std::nullopt;
    if (!byte) continue;
    input.press_pending = false;
    sink(KeyPress{true, char_key(*byte)});
  }
  deliver_pending(input, sink);
}

void on_events_done(KeyInput& input, const PressSink& sink) {
  deliver_pending(input, sink);
  input.drop_text = false;
}

}  // namespace hosts::sdl
