#pragma once
// The keyboard's arrival side: key presses, the queue of typed keys, and the
// names by which scripts and tests spell keys.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Keys that put no character into the queue, as the line editor tells them
// apart. Anything the editor has no use for arrives as `other`.
enum class SpecialKey : std::uint8_t {
  none,  // the key is a character
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  ctrl_left,
  ctrl_right,
  ctrl_home,
  ctrl_end,
  ctrl_page_up,
  ctrl_page_down,
  shift_tab,
  ctrl_2,
  ctrl_break,
  function,           // F1 to F12 alone; `number` says which
  modified_function,  // Shift, Ctrl or Alt with F1 to F12
  alt_char,           // Alt with a letter, a digit, - or =; `number` holds it
  other,
};

// One entry of the key queue: a character (1 to 255), or a special key.
struct Key {
  std::uint8_t character = 0;
  SpecialKey special = SpecialKey::none;
  std::uint8_t number = 0;

  friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key char_key(std::uint8_t c) { return Key{c, SpecialKey::none, 0}; }
constexpr Key special_key(SpecialKey s, std::uint8_t number = 0) { return Key{0, s, number}; }

// One press of a key. A modifier or lock key alone is a press that queues nothing.
struct KeyPress {
  bool queues = false;
  Key key{};
};

inline constexpr int key_queue_capacity = 15;

// The typed keys not yet read, oldest first; a key typed while it is full is lost.
struct KeyQueue {
  std::array<Key, key_queue_capacity> ring{};
  int head = 0;
  int count = 0;
};

// Shared between the host, which delivers presses from its own thread, and
// the game thread, which waits for presses and reads the queue.
struct Keyboard {
  std::mutex lock;
  std::condition_variable arrived;  // notified on every press
  KeyQueue queue;
  std::uint32_t presses = 0;  // every press counts, modifiers alone included
};

// Host side, any thread: one key press.
void deliver_press(Keyboard& keyboard, const KeyPress& press);

// Game side: the oldest queued key, or nothing when the queue is empty.
std::optional<Key> pop_key(Keyboard& keyboard);
void discard_keys(Keyboard& keyboard);
std::uint32_t press_count(Keyboard& keyboard);

// The press a key name stands for: a single printable character; Enter, Esc,
// Backspace, Tab, Space, Left, Right, Up, Down, Home, End, PgUp, PgDn, Ins,
// Del, F1 to F12, Shift, Ctrl, Alt, CapsLock; or Ctrl+, Shift+ and Alt+
// combinations such as Ctrl+C, Ctrl+Left or Shift+F3; Other (a key the editor
// has no use for); Char-N for the character of code N (1 to 255). Nothing for
// an unknown name.
std::optional<KeyPress> press_from_name(std::string_view name);

// The code page 437 byte of a Unicode character, where the code page has it.
// The graphics at 1 to 31 are left out: in the key queue those codes are
// control keys, and typing ♥ must not break the program.
std::optional<std::uint8_t> cp437_from_unicode(char32_t c);

// A name that press_from_name reads back as this press: the plainest one
// where several name it.
std::string name_of_press(const KeyPress& press);

}  // namespace platform
