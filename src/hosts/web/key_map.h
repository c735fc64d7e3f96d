#pragma once
// How the page's key events become presses and queued keys: one table of the
// keys that have no character of their own, the code page 437 conversion of
// the characters the keys show, and the keys the browser keeps.

#include <cstdint>
#include <string_view>

#include "platform/keys.h"

namespace hosts::web {

// The modifiers held, as the event reports them.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// What a key-down event does.
enum class KeyDownKind : std::uint8_t {
  queue,       // a press that queues `key`; the browser does nothing with it
  press_only,  // a press that queues nothing (modifiers and lock keys alone)
  browser,     // not the game's: the browser acts on it (F11, F12, the system key's shortcuts)
};

struct KeyDown {
  KeyDownKind kind = KeyDownKind::press_only;
  platform::Key key{};

  friend bool operator==(const KeyDown&, const KeyDown&) = default;
};

// The whole mapping of one key-down event. `key` is the event's key value, a
// name such as "Enter" or the character the key types; `character` is that
// character when `key` is one (0 for a name); `code` names the key's place
// on the keyboard, such as "Digit2", for the combinations that go by place.
KeyDown classify_key_down(std::string_view key, char32_t character, std::string_view code,
                          KeyModifiers mods);

}  // namespace hosts::web
