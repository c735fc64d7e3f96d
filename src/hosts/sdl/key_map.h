#pragma once
// How the window's key events become presses and queued keys: one table of
// the keys that arrive without text, the code page 437 conversion of typed
// text, and the pairing of a key-down event with the text it produced.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace hosts::sdl {

// What a key-down event does.
enum class KeyDownKind : std::uint8_t {
  queue,              // a press that queues `key`; the text it may produce is dropped
  text_follows,       // a press whose character comes with the text event after it
  press_only,         // a press that queues nothing (modifiers and lock keys alone)
  toggle_fullscreen,  // Alt+Enter and F11: the window's own, not the game's
  screenshot,         // F12: the window's own too
  toggle_calm,        // F9: reduced flashing on and off, the window's as well
  repeat_narration,   // F2: --narrate says the whole screen again
  play_on,            // F5: the kept game at the title, or a replay taken over
};

struct KeyDown {
  KeyDownKind kind = KeyDownKind::press_only;
  platform::Key key{};

  friend bool operator==(const KeyDown&, const KeyDown&) = default;
};

// The modifier state as the table tells combinations apart.
enum class ModifierClass : std::uint8_t { none, shift, ctrl, alt, altgr };

ModifierClass modifier_class(std::uint16_t mod);

// The whole mapping of one key-down event. `scancode` places the number row
// on layouts whose digits need Shift.
KeyDown classify_key_down(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod);

// Pairs key-down events with the text events that follow them, so that a
// printable key is one press that queues one character. SDL sends a key's
// text event right after its key-down, in the same batch of events.
struct KeyInput {
  bool press_pending = false;  // a text_follows key-down waiting for its text
  bool drop_text = false;      // the last key-down queued its own key
  // Alt down and not yet counted: it counts when released or when another
  // key comes, unless that key is Enter, which makes Alt+Enter the window's.
  // Deviation: Alt alone ends a wait on its release, not its press, so that
  // Alt+Enter never reaches the game.
  bool alt_pending = false;
};

// Where the presses go: the game's keyboard, or a recording that holds them
// until the game looks.
using PressSink = std::function<void(const platform::KeyPress&)>;
PressSink into(platform::Keyboard& keyboard);

// What a key-down asks of the window itself.
enum class WindowKey : std::uint8_t {
  none,
  toggle_fullscreen,
  screenshot,
  toggle_calm,
  repeat_narration,
  play_on
};

WindowKey on_key_down(KeyInput& input, const PressSink& sink, SDL_Keycode sym,
                      SDL_Scancode scancode, std::uint16_t mod);
void on_key_up(KeyInput& input, const PressSink& sink, SDL_Keycode sym);
void on_text_input(KeyInput& input, const PressSink& sink, std::string_view utf8);
// After the last event of a batch: a key-down whose text never came (a dead
// key, a key without a character) is still one press.
void on_events_done(KeyInput& input, const PressSink& sink);

}  // namespace hosts::sdl
