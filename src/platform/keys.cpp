/*
 * Moves key presses from the host's thread to the game through a fixed ring under one lock, and
 * translates presses to and from their script names. Delivery raises a running press count, queues
 * the key if it has one and there is room, then wakes the waiters; the game pops keys and compares
 * counts to notice presses that queued nothing. The naming functions share one table, read by name
 * in one direction and by key in the other, with rules for the families it leaves out. Unicode
 * text is mapped to code page 437 bytes separately.
 */
#include "platform/keys.h"

#include <array>
#include <cctype>

namespace platform {

// The count rises even when the key is a modifier alone or the ring is full, so a wait for any
// press ends although nothing can be popped. It is unsigned and wraps to 0, so compare counts for
// difference, not for order.
void deliver_press(Keyboard& keyboard, const KeyPress& press) {
  {
    const std::lock_guard guard(keyboard.lock);
    ++keyboard.presses;
    KeyQueue& q = keyboard.queue;
    if (press.queues && q.count < key_queue_capacity) {
      // The slot after the newest key, wrapped: with head 13 and count 4 the key goes to 17 % 15 =
      // 2.
      q.ring[(q.head + q.count) % key_queue_capacity] = press.key;
      ++q.count;
    }
  }
  // Notified after the lock is released, so a woken thread does not at once block on it.
  keyboard.arrived.notify_all();
}

// Never waits. The press count stays as it is, since it tells of arrivals and not of keys left to
// read.
std::optional<Key> pop_key(Keyboard& keyboard) {
  const std::lock_guard guard(keyboard.lock);
  KeyQueue& q = keyboard.queue;
  if (q.count == 0) return std::nullopt;
  const Key key = q.ring[q.head];
  q.head = (q.head + 1) % key_queue_capacity;
  --q.count;
  return key;
}

// Old entries stay in the ring but count 0 puts them out of reach. The press count is kept, so a
// waiter holding an earlier count is not misled.
void discard_keys(Keyboard& keyboard) {
  const std::lock_guard guard(keyboard.lock);
  keyboard.queue.head = 0;
  keyboard.queue.count = 0;
}

// Read this before trying to pop: a press that lands between the two then differs from the count
// handed to the wait.
std::uint32_t press_count(Keyboard& keyboard) {
  const std::lock_guard guard(keyboard.lock);
  return keyboard.presses;
}

namespace {

struct NamedKey {
  std::string_view name;
  KeyPress press;
};

constexpr KeyPress queued(Key key) { return KeyPress{true, key}; }
constexpr KeyPress alone() { return KeyPress{false, Key{}}; }

// Order matters where two names share a key, because name_of_press takes the first match:
// character 27 is written as Esc, not Ctrl+[. Names match exactly, case included.
constexpr std::array named_keys{
    NamedKey{"Enter", queued(char_key(13))},
    NamedKey{"Esc", queued(char_key(27))},
    NamedKey{"Backspace", queued(char_key(8))},
    NamedKey{"Tab", queued(char_key(9))},
    NamedKey{"Space", queued(char_key(' '))},
    NamedKey{"Left", queued(special_key(SpecialKey::left))},
    NamedKey{"Right", queued(special_key(SpecialKey::right))},
    NamedKey{"Up", queued(special_key(SpecialKey::up))},
    NamedKey{"Down", queued(special_key(SpecialKey::down))},
    NamedKey{"Home", queued(special_key(SpecialKey::home))},
    NamedKey{"End", queued(special_key(SpecialKey::end))},
    NamedKey{"PgUp", queued(special_key(SpecialKey::page_up))},
    NamedKey{"PgDn", queued(special_key(SpecialKey::page_down))},
    NamedKey{"Ins", queued(special_key(SpecialKey::insert))},
    NamedKey{"Del", queued(special_key(SpecialKey::del))},
    NamedKey{"Other", queued(special_key(SpecialKey::other))},
    NamedKey{"Shift", alone()},
    NamedKey{"Ctrl", alone()},
    NamedKey{"Alt", alone()},
    NamedKey{"CapsLock", alone()},
    NamedKey{"Ctrl+Break", queued(special_key(SpecialKey::ctrl_break))},
    NamedKey{"Ctrl+Left", queued(special_key(SpecialKey::ctrl_left))},
    NamedKey{"Ctrl+Right", queued(special_key(SpecialKey::ctrl_right))},
    NamedKey{"Ctrl+Home", queued(special_key(SpecialKey::ctrl_home))},
    NamedKey{"Ctrl+End", queued(special_key(SpecialKey::ctrl_end))},
    NamedKey{"Ctrl+PgUp", queued(special_key(SpecialKey::ctrl_page_up))},
    NamedKey{"Ctrl+PgDn", queued(special_key(SpecialKey::ctrl_page_down))},
    NamedKey{"Ctrl+Enter", queued(char_key(10))},
    NamedKey{"Shift+Tab", queued(special_key(SpecialKey::shift_tab))},
    NamedKey{"Ctrl+2", queued(special_key(SpecialKey::ctrl_2))},
    NamedKey{"Ctrl+[", queued(char_key(27))},
    NamedKey{"Ctrl+\\", queued(char_key(28))},
    NamedKey{"Ctrl+]", queued(char_key(29))},
    NamedKey{"Ctrl+6", queued(char_key(30))},
    NamedKey{"Ctrl+-", queued(char_key(31))},
};

// The length limit keeps the number to two digits, so it cannot overflow: "F12" runs 1, then 12. A
// bare "F" and "F13" give nothing.
std::optional<int> function_number(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
  int n = 0;
  for (const char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 12) return std::nullopt;
  return n;
}

// "Char-N" with N from 1 to 255.
std::optional<std::uint8_t> char_code(std::string_view name) {
  constexpr std::string_view prefix = "Char-";
  // At least one digit and at most three, so the sum stays under 1000 before the range check.
  if (!name.starts_with(prefix) || name.size() <= prefix.size() || name.size() > prefix.size() + 3)
    return std::nullopt;
  int n = 0;
  for (const char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 255) return std::nullopt;
  return static_cast<std::uint8_t>(n);
}

}  // namespace

// Tries the narrowest forms first: one character, the table, then the patterns. A blank must be
// spelled Space, as a lone ' ' is refused.
std::optional<KeyPress> press_from_name(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (c > 32 && c < 127) return queued(char_key(c));
    return std::nullopt;
  }
  for (const NamedKey& k : named_keys) {
    if (k.name == name) return k.press;
  }
  if (const auto n = function_number(name)) {
    return queued(special_key(SpecialKey::function, static_cast<std::uint8_t>(*n)));
  }
  if (const auto c = char_code(name)) return queued(char_key(*c));
  // The three modifiers give the same press, so Ctrl+F5 and Alt+F5 cannot be told apart
  // afterwards. "Ctrl+F" has no digits after the F and falls through to the letter rule.
  for (const std::string_view mod : {"Shift+", "Ctrl+", "Alt+"}) {
    if (name.starts_with(mod) && function_number(name.substr(mod.size()))) {
      const auto n = *function_number(name.substr(mod.size()));
      return queued(special_key(SpecialKey::modified_function, static_cast<std::uint8_t>(n)));
    }
  }
  if (name.size() == 6 && name.starts_with("Ctrl+") &&
      std::isalpha(static_cast<unsigned char>(name[5]))) {
    const int letter = std::toupper(static_cast<unsigned char>(name[5]));
    // Either case gives the control code: Ctrl+C and Ctrl+c are both 'C' - 'A' + 1 = 3.
    return queued(char_key(static_cast<std::uint8_t>(letter - 'A' + 1)));
  }
  if (name.size() == 5 && name.starts_with("Alt+")) {
    const auto c = static_cast<unsigned char>(name[4]);
    if (std::isalnum(c) || c == '-' || c == '=') {
      // Stored in upper case, so Alt+x and Alt+X are one key.
      return queued(special_key(SpecialKey::alt_char, static_cast<std::uint8_t>(std::toupper(c))));
    }
  }
  return std::nullopt;
}

namespace {

// Code page 437 from 128 on, as Unicode.
constexpr std::array<char16_t, 128> cp437_high{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

// Control characters and U+007F find no match and return nothing.
std::optional<std::uint8_t> cp437_from_unicode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  if (c == 0x2302) return 127;   // ⌂
  if (c == 0x03B2) return 0xE1;  // β shares the glyph of ß
  if (c == 0x03BC) return 0xE6;  // μ shares the glyph of µ
  for (std::size_t i = 0; i < cp437_high.size(); ++i) {
    // The position gives the byte: é is at index 2, so it becomes 130.
    if (cp437_high[i] == c) return static_cast<std::uint8_t>(128 + i);
  }
  return std::nullopt;
}

std::string name_of_press(const KeyPress& press) {
  // Modifiers and lock keys carry no key to tell them apart, so one name serves for them all.
  if (!press.queues) return "Shift";
  const Key& key = press.key;
  if (key.special == SpecialKey::none && key.character > 32 && key.character < 127) {
    return std::string(1, static_cast<char>(key.character));
  }
  if (key.character == ' ' && key.special == SpecialKey::none) return "Space";
  // Comes before the control-letter rule, so 13 is named Enter rather than Ctrl+M.
  for (const NamedKey& k : named_keys) {
    if (k.press.queues && k.press.key == key) return std::string(k.name);
  }
  switch (key.special) {
    case SpecialKey::none:
      if (key.character >= 1 && key.character <= 26) {
        // The reverse of the Ctrl+letter rule: 3 becomes 'A' + 3 - 1, which is Ctrl+C.
        return "Ctrl+" + std::string(1, static_cast<char>('A' + key.character - 1));
      }
      return "Char-" + std::to_string(key.character);
    case SpecialKey::function: return "F" + std::to_string(key.number);
    // Which modifier was held is not stored; Shift reads back as the same press.
    case SpecialKey::modified_function: return "Shift+F" + std::to_string(key.number);
    case SpecialKey::alt_char: return "Alt+" + std::string(1, static_cast<char>(key.number));
    default: return "Other";
  }
}

}  // namespace platform
