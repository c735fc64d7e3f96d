#include "hosts/sdl/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace hosts::sdl;

namespace {

constexpr KeyDown queue(Key k) { return KeyDown{KeyDownKind::queue, k}; }
constexpr KeyDown text{KeyDownKind::text_follows, Key{}};
constexpr KeyDown press_only{KeyDownKind::press_only, Key{}};
constexpr KeyDown fullscreen{KeyDownKind::toggle_fullscreen, Key{}};
constexpr KeyDown screenshot{KeyDownKind::screenshot, Key{}};
constexpr KeyDown other = queue(special_key(SpecialKey::other));
constexpr Key c(std::uint8_t ch) { return char_key(ch); }
constexpr Key s(SpecialKey k, std::uint8_t n = 0) { return special_key(k, n); }

struct DownCase {
  const char* name;
  SDL_Keycode sym;
  SDL_Scancode scancode;
  std::uint16_t mod;
  KeyDown expected;
};

constexpr std::uint16_t num = KMOD_NUM;

}  // namespace

TEST(KeyMap, EveryKeyDownAsTheLineEditorExpectsIt) {
  const DownCase cases[] = {
      {"a", SDLK_a, SDL_SCANCODE_A, 0, text},
      {"Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, text},
      {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, text},
      {"7", SDLK_7, SDL_SCANCODE_7, 0, text},
      {"AltGr+q on X11", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, text},
      {"AltGr+q as Ctrl+Alt", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, text},
      {"a non-ASCII key", 0xE9, SDL_SCANCODE_2, 0, text},
      {"keypad 5 with Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, num, text},
      {"keypad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, text},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, queue(c(13))},
      {"Shift+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RSHIFT, queue(c(13))},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, num, queue(c(13))},
      {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, queue(c(10))},
      {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, fullscreen},
      {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, fullscreen},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, queue(c(8))},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, queue(c(9))},
      {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, queue(s(SpecialKey::shift_tab))},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, queue(c(27))},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, queue(s(SpecialKey::up))},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, queue(s(SpecialKey::down))},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, queue(s(SpecialKey::left))},
      {"Shift+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LSHIFT, queue(s(SpecialKey::right))},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, queue(s(SpecialKey::home))},
      {"End", SDLK_END, SDL_SCANCODE_END, 0, queue(s(SpecialKey::end))},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, queue(s(SpecialKey::page_up))},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, queue(s(SpecialKey::page_down))},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, queue(s(SpecialKey::insert))},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, queue(s(SpecialKey::del))},
      {"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, queue(s(SpecialKey::ctrl_left))},
      {"Ctrl+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RCTRL, queue(s(SpecialKey::ctrl_right))},
      {"Ctrl+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, queue(s(SpecialKey::ctrl_home))},
      {"Ctrl+End", SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL, queue(s(SpecialKey::ctrl_end))},
      {"Ctrl+PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL,
       queue(s(SpecialKey::ctrl_page_up))},
      {"Ctrl+PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL,
       queue(s(SpecialKey::ctrl_page_down))},
      {"Ctrl+Break", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, queue(s(SpecialKey::ctrl_break))},
      {"Pause alone", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, other},
      {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, queue(c(1))},
      {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, queue(c(3))},
      {"Ctrl+Shift+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT, queue(c(26))},
      {"Ctrl+[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, queue(c(27))},
      {"Ctrl+\\", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, KMOD_LCTRL, queue(c(28))},
      {"Ctrl+]", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL, queue(c(29))},
      {"Ctrl+6", SDLK_6, SDL_SCANCODE_6, KMOD_LCTRL, queue(c(30))},
      {"Ctrl+-", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL, queue(c(31))},
      {"Ctrl+2", SDLK_2, SDL_SCANCODE_2, KMOD_LCTRL, queue(s(SpecialKey::ctrl_2))},
      {"Ctrl+2 where 2 needs Shift", 0xE9, SDL_SCANCODE_2, KMOD_LCTRL,
       queue(s(SpecialKey::ctrl_2))},
      {"Ctrl+1", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, other},
      {"Alt+X", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, queue(s(SpecialKey::alt_char, 'X'))},
      {"Alt+0", SDLK_0, SDL_SCANCODE_0, KMOD_LALT, queue(s(SpecialKey::alt_char, '0'))},
      {"Alt+9", SDLK_9, SDL_SCANCODE_9, KMOD_RALT, queue(s(SpecialKey::alt_char, '9'))},
      {"Alt+1 where 1 needs Shift", '&', SDL_SCANCODE_1, KMOD_LALT,
       queue(s(SpecialKey::alt_char, '1'))},
      {"Alt+-", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LALT, queue(s(SpecialKey::alt_char, '-'))},
      {"Alt+=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LALT, queue(s(SpecialKey::alt_char, '='))},
      {"Alt+[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LALT, other},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, queue(s(SpecialKey::function, 1))},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, queue(s(SpecialKey::function, 10))},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, screenshot},
      {"F9", SDLK_F9, SDL_SCANCODE_F9, 0, KeyDown{KeyDownKind::toggle_calm, Key{}}},
      {"F5", SDLK_F5, SDL_SCANCODE_F5, 0, KeyDown{KeyDownKind::play_on, Key{}}},
      {"Shift+F9", SDLK_F9, SDL_SCANCODE_F9, KMOD_LSHIFT,
       queue(s(SpecialKey::modified_function, 9))},
      {"Shift+F3", SDLK_F3, SDL_SCANCODE_F3, KMOD_LSHIFT,
       queue(s(SpecialKey::modified_function, 3))},
      {"Ctrl+F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL,
       queue(s(SpecialKey::modified_function, 11))},
      {"Alt+F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_LALT,
       queue(s(SpecialKey::modified_function, 12))},
      {"keypad 4 without Num Lock", SDLK_KP_4, SDL_SCANCODE_KP_4, 0, queue(s(SpecialKey::left))},
      {"keypad 0 without Num Lock", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, queue(s(SpecialKey::insert))},
      {"keypad . without Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0,
       queue(s(SpecialKey::del))},
      {"Ctrl+keypad 1 without Num Lock", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_LCTRL,
       queue(s(SpecialKey::ctrl_end))},
      {"keypad 5 without Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, other},
      {"Print Screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, other},
      {"Left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, press_only},
      {"Right Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, press_only},
      {"Left Alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, press_only},
      {"AltGr", SDLK_MODE, SDL_SCANCODE_MODE, KMOD_MODE, press_only},
      {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, press_only},
      {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, num, press_only},
      {"Scroll Lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0, press_only},
  };
  for (const DownCase& k : cases) {
    EXPECT_EQ(classify_key_down(k.sym, k.scancode, k.mod), k.expected) << k.name;
  }
}

TEST(KeyMap, TextInCodePage437) {
  const std::pair<char32_t, int> cases[] = {
      {U' ', 32},  {U'A', 65},  {U'~', 126},   {U'⌂', 127}, {U'Ç', 128},      {U'é', 130},
      {U'ÿ', 152}, {U'£', 156}, {U'ñ', 164},   {U'½', 171}, {U'░', 176},      {U'═', 205},
      {U'█', 219}, {U'α', 224}, {U'ß', 225},   {U'β', 225}, {U'µ', 230},      {U'μ', 230},
      {U'∞', 236}, {U'±', 241}, {U'²', 253},   {U'■', 254}, {U'\u00A0', 255}, {U'€', -1},
      {U'♥', -1},  {U'\t', -1}, {U'\x7F', -1}, {U'中', -1}, {U'😀', -1},
  };
  for (const auto& [unicode, byte] : cases) {
    const auto got = cp437_from_unicode(unicode);
    if (byte < 0) {
      EXPECT_FALSE(got) << static_cast<unsigned>(unicode);
    } else {
      EXPECT_EQ(got, std::optional<std::uint8_t>(static_cast<std::uint8_t>(byte)))
          << static_cast<unsigned>(unicode);
    }
  }
}

namespace {

struct Event {
  enum Kind { down, up, text, done } kind;
  SDL_Keycode sym = 0;
  std::uint16_t mod = 0;
  const char* utf8 = "";
};
Event down(SDL_Keycode sym, std::uint16_t mod = 0) { return Event{Event::down, sym, mod, ""}; }
Event up(SDL_Keycode sym) { return Event{Event::up, sym, 0, ""}; }
Event typed(const char* utf8) { return Event{Event::text, 0, 0, utf8}; }
const Event done{Event::done};

struct SequenceCase {
  const char* name;
  std::vector<Event> events;
  std::uint32_t presses;
  std::vector<Key> queued;
  int window_keys;  // the keys the window keeps for itself: full screen, screenshot
};

}  // namespace

// SDL sends a key's text right after its key-down; each physical press must
// count once and queue what it typed once.
TEST(KeyMap, KeyDownsPairWithTheirText) {
  const SequenceCase cases[] = {
      {"a letter", {down(SDLK_a), typed("a"), done}, 1, {c('a')}, 0},
      {"Shift, then a capital",
       {down(SDLK_LSHIFT, KMOD_LSHIFT), done, down(SDLK_a, KMOD_LSHIFT), typed("A"), done},
       2,
       {c('A')},
       0},
      {"two keys in one batch",
       {down(SDLK_4), typed("4"), down(SDLK_2), typed("2"), done},
       2,
       {c('4'), c('2')},
       0},
      {"a held key repeating",
       {down(SDLK_x), typed("x"), down(SDLK_x), typed("x"), down(SDLK_x), typed("x"), done},
       3,
       {c('x'), c('x'), c('x')},
       0},
      {"Enter", {down(SDLK_RETURN), done}, 1, {c(13)}, 0},
      {"Alt+x drops the x SDL types",
       {down(SDLK_LALT, KMOD_LALT), down(SDLK_x, KMOD_LALT), typed("x"), done},
       2,
       {s(SpecialKey::alt_char, 'X')},
       0},
      {"Ctrl+C", {down(SDLK_LCTRL, KMOD_LCTRL), down(SDLK_c, KMOD_LCTRL), done}, 2, {c(3)}, 0},
      {"a dead key, then its letter",
       {down('^'), done, down(SDLK_e), typed("ê"), done},
       2,
       {c(0x88)},
       0},
      {"a character code page 437 lacks", {down(SDLK_e, KMOD_MODE), typed("€"), done}, 1, {}, 0},
      {"AltGr+q types @",
       {down(SDLK_MODE, KMOD_MODE), down(SDLK_q, KMOD_MODE), typed("@"), done},
       2,
       {c('@')},
       0},
      {"text from an input method", {typed("ab"), done}, 2, {c('a'), c('b')}, 0},
      {"F11 is the window's", {down(SDLK_F11), done}, 0, {}, 1},
      {"F12 is the window's", {down(SDLK_F12), done}, 0, {}, 1},
      {"F9 is the window's", {down(SDLK_F9), done}, 0, {}, 1},
      {"Alt+Enter is the window's, Alt included",
       {down(SDLK_LALT, KMOD_LALT), done, down(SDLK_RETURN, KMOD_LALT), done, up(SDLK_LALT), done},
       0,
       {},
       1},
      {"Alt alone counts once released",
       {down(SDLK_LALT, KMOD_LALT), done, up(SDLK_LALT), done},
       1,
       {},
       0},
      {"Alt held down repeating",
       {down(SDLK_RALT, KMOD_RALT), done, down(SDLK_RALT, KMOD_RALT), done, up(SDLK_RALT), done},
       1,
       {},
       0},
      {"Alt, then a function key",
       {down(SDLK_LALT, KMOD_LALT), done, down(SDLK_F4, KMOD_LALT), done, up(SDLK_LALT), done},
       2,
       {s(SpecialKey::modified_function, 4)},
       0},
      {"a key-down without text at the end of a batch",
       {down(SDLK_a), done, typed("a"), done},
       2,
       {c('a')},
       0},
  };
  for (const SequenceCase& k : cases) {
    Keyboard keyboard;
    const PressSink sink = into(keyboard);
    KeyInput input;
    int window_keys = 0;
    for (const Event& e : k.events) {
      switch (e.kind) {
        case Event::down:
          window_keys +=
              on_key_down(input, sink, e.sym, SDL_SCANCODE_UNKNOWN, e.mod) != WindowKey::none;
          break;
        case Event::up: on_key_up(input, sink, e.sym); break;
        case Event::text: on_text_input(input, sink, e.utf8); break;
        case Event::done: on_events_done(input, sink); break;
      }
    }
    EXPECT_EQ(press_count(keyboard), k.presses) << k.name;
    std::vector<Key> queued;
    while (const auto key = pop_key(keyboard)) queued.push_back(*key);
    EXPECT_EQ(queued, k.queued) << k.name;
    EXPECT_EQ(window_keys, k.window_keys) << k.name;
  }
}
