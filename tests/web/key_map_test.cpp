#include "hosts/web/key_map.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace hosts::web;

namespace {

constexpr KeyDown queue(Key k) { return KeyDown{KeyDownKind::queue, k}; }
constexpr KeyDown press_only{KeyDownKind::press_only, Key{}};
constexpr KeyDown browser{KeyDownKind::browser, Key{}};
constexpr KeyDown other = queue(special_key(SpecialKey::other));
constexpr Key c(std::uint8_t ch) { return char_key(ch); }
constexpr Key s(SpecialKey k, std::uint8_t n = 0) { return special_key(k, n); }

constexpr KeyModifiers plain{};
constexpr KeyModifiers shift{true, false, false, false};
constexpr KeyModifiers ctrl{false, true, false, false};
constexpr KeyModifiers alt{false, false, true, false};
constexpr KeyModifiers ctrl_alt{false, true, true, false};
constexpr KeyModifiers ctrl_shift{true, true, false, false};
constexpr KeyModifiers meta{false, false, false, true};

struct DownCase {
  const char* key;
  char32_t character;
  const char* code;
  KeyModifiers mods;
  KeyDown expected;
};

}  // namespace

// The same keys as the window's table, from the browser's key values.
TEST(WebKeyMap, EveryKeyDownAsTheLineEditorExpectsIt) {
  const DownCase cases[] = {
      {"a", 'a', "KeyA", plain, queue(c('a'))},
      {"A", 'A', "KeyA", shift, queue(c('A'))},
      {" ", ' ', "Space", plain, queue(c(' '))},
      {"7", '7', "Digit7", plain, queue(c('7'))},
      {"7", '7', "Numpad7", plain, queue(c('7'))},
      // Any layout types what its keys show.
      {"q", 'q', "KeyA", plain, queue(c('q'))},
      {"é", U'é', "Digit2", plain, queue(c(0x82))},
      {"ß", U'ß', "Minus", plain, queue(c(0xE1))},
      {"@", '@', "KeyQ", ctrl_alt, queue(c('@'))},  // AltGr reported as Ctrl+Alt
      {"€", U'€', "KeyE", plain, press_only},       // not in the code page: a press alone
      {"Enter", 0, "Enter", plain, queue(c(13))},
      {"Enter", 0, "NumpadEnter", shift, queue(c(13))},
      {"Enter", 0, "Enter", ctrl, queue(c(10))},
      {"Backspace", 0, "Backspace", plain, queue(c(8))},
      {"Tab", 0, "Tab", plain, queue(c(9))},
      {"Tab", 0, "Tab", shift, queue(s(SpecialKey::shift_tab))},
      {"Escape", 0, "Escape", plain, queue(c(27))},
      {"ArrowUp", 0, "ArrowUp", plain, queue(s(SpecialKey::up))},
      {"ArrowDown", 0, "ArrowDown", plain, queue(s(SpecialKey::down))},
      {"ArrowLeft", 0, "ArrowLeft", plain, queue(s(SpecialKey::left))},
      {"ArrowRight", 0, "ArrowRight", shift, queue(s(SpecialKey::right))},
      {"Home", 0, "Home", plain, queue(s(SpecialKey::home))},
      {"End", 0, "End", plain, queue(s(SpecialKey::end))},
      {"PageUp", 0, "PageUp", plain, queue(s(SpecialKey::page_up))},
      {"PageDown", 0, "PageDown", plain, queue(s(SpecialKey::page_down))},
      {"Insert", 0, "Insert", plain, queue(s(SpecialKey::insert))},
      {"Delete", 0, "Delete", plain, queue(s(SpecialKey::del))},
      {"ArrowLeft", 0, "ArrowLeft", ctrl, queue(s(SpecialKey::ctrl_left))},
      {"ArrowRight", 0, "ArrowRight", ctrl, queue(s(SpecialKey::ctrl_right))},
      {"Home", 0, "Home", ctrl, queue(s(SpecialKey::ctrl_home))},
      {"End", 0, "End", ctrl, queue(s(SpecialKey::ctrl_end))},
      {"PageUp", 0, "PageUp", ctrl, queue(s(SpecialKey::ctrl_page_up))},
      {"PageDown", 0, "PageDown", ctrl, queue(s(SpecialKey::ctrl_page_down))},
      {"Pause", 0, "Pause", ctrl, queue(s(SpecialKey::ctrl_break))},
      {"Cancel", 0, "Pause", ctrl, queue(s(SpecialKey::ctrl_break))},
      {"F1", 0, "F1", plain, queue(s(SpecialKey::function, 1))},
      {"F10", 0, "F10", plain, queue(s(SpecialKey::function, 10))},
      {"F3", 0, "F3", shift, queue(s(SpecialKey::modified_function, 3))},
      {"F12", 0, "F12", alt, queue(s(SpecialKey::modified_function, 12))},
      {"F11", 0, "F11", plain, browser},
      {"F5", 0, "F5", plain, browser},
      {"F12", 0, "F12", plain, browser},
      {"c", 'c', "KeyC", ctrl, queue(c(3))},
      {"C", 'C', "KeyC", ctrl_shift, queue(c(3))},
      {"z", 'z', "KeyZ", ctrl, queue(c(26))},
      {"с", U'с', "KeyC", ctrl, queue(c(3))},  // a Cyrillic layout goes by the key's place
      {"x", 'x', "KeyX", alt, queue(s(SpecialKey::alt_char, 'X'))},
      {"1", '1', "Digit1", alt, queue(s(SpecialKey::alt_char, '1'))},
      {"&", '&', "Digit1", alt, queue(s(SpecialKey::alt_char, '1'))},  // digits need Shift there
      {"-", '-', "Minus", alt, queue(s(SpecialKey::alt_char, '-'))},
      {"=", '=', "Equal", alt, queue(s(SpecialKey::alt_char, '='))},
      {"2", '2', "Digit2", ctrl, queue(s(SpecialKey::ctrl_2))},
      {"6", '6', "Digit6", ctrl, queue(c(30))},
      {"-", '-', "Minus", ctrl, queue(c(31))},
      {"[", '[', "BracketLeft", ctrl, queue(c(27))},
      {"\\", '\\', "Backslash", ctrl, queue(c(28))},
      {"]", ']', "BracketRight", ctrl, queue(c(29))},
      {"5", '5', "Digit5", ctrl, other},
      {"/", '/', "Slash", alt, other},
      {"Shift", 0, "ShiftLeft", shift, press_only},
      {"Control", 0, "ControlLeft", ctrl, press_only},
      {"Alt", 0, "AltLeft", alt, press_only},
      {"AltGraph", 0, "AltRight", plain, press_only},
      {"CapsLock", 0, "CapsLock", plain, press_only},
      {"Dead", 0, "BracketLeft", plain, press_only},
      {"Clear", 0, "Numpad5", plain, other},
      {"ContextMenu", 0, "ContextMenu", plain, other},
      {"r", 'r', "KeyR", meta, browser},
  };
  for (const DownCase& t : cases) {
    EXPECT_EQ(classify_key_down(t.key, t.character, t.code, t.mods), t.expected)
        << t.key << " " << t.code << " shift " << t.mods.shift << " ctrl " << t.mods.ctrl << " alt "
        << t.mods.alt;
  }
}

// Every key name of the scripts and tests, typed on the page as its own key,
// reaches the queue as the same key.
TEST(WebKeyMap, AgreesWithTheScriptKeyNames) {
  struct Named {
    const char* name;
    const char* key;
    char32_t character;
    const char* code;
    KeyModifiers mods;
  };
  const Named cases[] = {
      {"Enter", "Enter", 0, "Enter", plain},
      {"Esc", "Escape", 0, "Escape", plain},
      {"Backspace", "Backspace", 0, "Backspace", plain},
      {"Tab", "Tab", 0, "Tab", plain},
      {"Left", "ArrowLeft", 0, "ArrowLeft", plain},
      {"Del", "Delete", 0, "Delete", plain},
      {"Ins", "Insert", 0, "Insert", plain},
      {"F6", "F6", 0, "F6", plain},
      {"Shift+F3", "F3", 0, "F3", shift},
      {"Ctrl+C", "c", 'c', "KeyC", ctrl},
      {"Ctrl+Left", "ArrowLeft", 0, "ArrowLeft", ctrl},
      {"Alt+Q", "q", 'q', "KeyQ", alt},
      {"Space", " ", ' ', "Space", plain},
  };
  for (const Named& t : cases) {
    const auto press = press_from_name(t.name);
    ASSERT_TRUE(press) << t.name;
    EXPECT_EQ(classify_key_down(t.key, t.character, t.code, t.mods), queue(press->key)) << t.name;
  }
}
