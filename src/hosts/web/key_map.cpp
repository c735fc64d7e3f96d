#include "hosts/web/key_map.h"

#include <array>
#include <optional>

namespace hosts::web {

// The platform's records and services, which this host serves.
using namespace platform;

namespace {

// The modifier state as the table tells combinations apart; AltGr is
// reported as Ctrl with Alt on some systems and types characters.
enum class ModifierClass : std::uint8_t { none, shift, ctrl, alt, altgr };

constexpr std::uint8_t bit(ModifierClass c) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(c));
}
constexpr std::uint8_t none = bit(ModifierClass::none);
constexpr std::uint8_t shift = bit(ModifierClass::shift);
constexpr std::uint8_t ctrl = bit(ModifierClass::ctrl);
constexpr std::uint8_t alt = bit(ModifierClass::alt);
constexpr std::uint8_t any = 0xFF;

ModifierClass modifier_class(KeyModifiers mods) {
  if (mods.ctrl && mods.alt) return ModifierClass::altgr;
  if (mods.alt) return ModifierClass::alt;
  if (mods.ctrl) return ModifierClass::ctrl;
  if (mods.shift) return ModifierClass::shift;
  return ModifierClass::none;
}

enum class Yield : std::uint8_t { character, special, browser };

// A key named `name` (a key value, or one of the families "F" for F1 to F12,
// "Key" for a letter and "Digit" for a digit of the number row) at a place
// from `first` to `last` in its family, with one of `mods` held, gives
// `base` + its distance from `first`, as a character or as the number of a
// special key. The first matching rule wins.
struct KeyRule {
  std::string_view name;
  int first;
  int last;
  std::uint8_t mods;
  Yield yield;
  SpecialKey special;
  std::uint8_t base;
};

constexpr KeyRule character(std::string_view name, std::uint8_t mods, std::uint8_t c) {
  return {name, 0, 0, mods, Yield::character, SpecialKey::none, c};
}
constexpr KeyRule special(std::string_view name, std::uint8_t mods, SpecialKey s) {
  return {name, 0, 0, mods, Yield::special, s, 0};
}
constexpr KeyRule function_key(int n) { return {"F", n, n, none, Yield::browser, {}, 0}; }
constexpr KeyRule digit(int n, std::uint8_t mods, Yield yield, SpecialKey s, std::uint8_t base) {
  return {"Digit", n, n, mods, yield, s, base};
}

// Every key that has no character of its own, as the line editor expects
// it: the PC keyboard's codes for Enter, Backspace, Tab and Esc, its
// extended keys, and its Ctrl and Alt combinations. The window host's table
// gives the same keys.
constexpr std::array key_rules{
    // Deviation: F11 and F12 are the browser's (full screen, its tools) and
    // are no presses for the game, as F11 is the window's own there; F5 is
    // the page's own, as the window's (the kept game goes on, a replay is
    // taken over: voldram-keep.js).
    function_key(5),
    function_key(11),
    function_key(12),
    character("Enter", none | shift, 13),
    character("Enter", ctrl, 10),
    character("Backspace", none | shift, 8),
    character("Tab", none, 9),
    special("Tab", shift, SpecialKey::shift_tab),
    character("Escape", none | shift, 27),
    special("ArrowUp", none | shift, SpecialKey::up),
    special("ArrowDown", none | shift, SpecialKey::down),
    special("ArrowLeft", none | shift, SpecialKey::left),
    special("ArrowRight", none | shift, SpecialKey::right),
    special("Home", none | shift, SpecialKey::home),
    special("End", none | shift, SpecialKey::end),
    special("PageUp", none | shift, SpecialKey::page_up),
    special("PageDown", none | shift, SpecialKey::page_down),
    special("Insert", none | shift, SpecialKey::insert),
    special("Delete", none | shift, SpecialKey::del),
    special("ArrowLeft", ctrl, SpecialKey::ctrl_left),
    special("ArrowRight", ctrl, SpecialKey::ctrl_right),
    special("Home", ctrl, SpecialKey::ctrl_home),
    special("End", ctrl, SpecialKey::ctrl_end),
    special("PageUp", ctrl, SpecialKey::ctrl_page_up),
    special("PageDown", ctrl, SpecialKey::ctrl_page_down),
    special("Pause", ctrl, SpecialKey::ctrl_break),
    special("Cancel", any, SpecialKey::ctrl_break),  // Ctrl+Pause as browsers name it
    KeyRule{"F", 1, 12, none, Yield::special, SpecialKey::function, 1},
    KeyRule{"F", 1, 12, shift | ctrl | alt, Yield::special, SpecialKey::modified_function, 1},
    KeyRule{"Key", 'A', 'Z', ctrl, Yield::character, SpecialKey::none, 1},
    KeyRule{"Key", 'A', 'Z', alt, Yield::special, SpecialKey::alt_char, 'A'},
    KeyRule{"Digit", 0, 9, alt, Yield::special, SpecialKey::alt_char, '0'},
    KeyRule{"Minus", 0, 0, alt, Yield::special, SpecialKey::alt_char, '-'},
    KeyRule{"Equal", 0, 0, alt, Yield::special, SpecialKey::alt_char, '='},
    digit(2, ctrl, Yield::special, SpecialKey::ctrl_2, 0),
    digit(6, ctrl, Yield::character, SpecialKey::none, 30),
    character("Minus", ctrl, 31),
    character("BracketLeft", ctrl, 27),
    character("Backslash", ctrl, 28),
    character("BracketRight", ctrl, 29),
};

constexpr std::array<std::string_view, 19> modifier_and_lock_keys{
    "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock", "ScrollLock", "Fn",
    "FnLock", "Hyper", "Super", "Symbol", "SymbolLock",
    // A dead key or an input method's key: a press whose character, if any,
    // comes with a later key.
    "Dead", "Process", "Compose", "Unidentified"};

// The name a key goes by in the table, and its place in its family.
struct TableName {
  std::string_view name;
  int place = 0;
};

std::optional<int> function_number(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int n = 0;
  for (const char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 12) return std::nullopt;
  return n;
}

// With Ctrl or Alt held a letter goes by what the key shows, or by its place
// where it shows no Latin letter; digits and punctuation go by place, so
// that layouts whose digits need Shift still have Alt+1 and Ctrl+2.
TableName table_name(std::string_view key, char32_t character, std::string_view code,
                     ModifierClass mods) {
  if (const auto n = function_number(key)) return {"F", *n};
  if (mods != ModifierClass::ctrl && mods != ModifierClass::alt) return {key};
  if (character < 128 &&
      ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z'))) {
    return {"Key", static_cast<int>(character & ~0x20u)};
  }
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return {"Key", code[3]};
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return {"Digit", code[5] - '0'};
  }
  if (character == 0) return {key};
  return {code};
}

std::optional<KeyDown> from_rules(const TableName& t, ModifierClass mods) {
  for (const KeyRule& r : key_rules) {
    if (r.name != t.name || t.place < r.first || t.place > r.last || (r.mods & bit(mods)) == 0) {
      continue;
    }
    const auto n = static_cast<std::uint8_t>(r.base + (t.place - r.first));
    switch (r.yield) {
      case Yield::browser: return KeyDown{KeyDownKind::browser, Key{}};
      case Yield::character: return KeyDown{KeyDownKind::queue, char_key(n)};
      case Yield::special: return KeyDown{KeyDownKind::queue, special_key(r.special, n)};
    }
  }
  return std::nullopt;
}

}  // namespace

KeyDown classify_key_down(std::string_view key, char32_t character, std::string_view code,
                          KeyModifiers mods) {
  for (const std::string_view k : modifier_and_lock_keys) {
    if (k == key) return KeyDown{KeyDownKind::press_only, Key{}};
  }
  // Deviation: the system key's combinations are the system's and the
  // browser's, no presses for the game.
  if (mods.meta) return KeyDown{KeyDownKind::browser, Key{}};
  const ModifierClass m = modifier_class(mods);
  if (const auto rule = from_rules(table_name(key, character, code, m), m)) return *rule;
  if (m == ModifierClass::ctrl || m == ModifierClass::alt) {
    return KeyDown{KeyDownKind::queue, special_key(SpecialKey::other)};
  }
  if (character != 0) {
    // A character the code page lacks is still a press.
    if (const auto byte = cp437_from_unicode(character)) {
      return KeyDown{KeyDownKind::queue, char_key(*byte)};
    }
    return KeyDown{KeyDownKind::press_only, Key{}};
  }
  return KeyDown{KeyDownKind::queue, special_key(SpecialKey::other)};
}

}  // namespace hosts::web
