#pragma once
// The event script: one event a line, as the headless runner plays it and
// the recorder writes it.
//   key NAME     one key press (see platform::press_from_name)
//   type TEXT    every character of TEXT as one press each, blanks included
//   ticks N      N clock ticks pass with no key
//   snap NAME    the screen is written to DIR/NAME.png
// A game recorded in the window adds events that must be met exactly where
// they stand; the game asking for anything else there stops the replay:
//   clock HH:MM:SS.CC  taken by the next reading of the time of day; in a
//                      script that has one, every reading takes one
//   ahead NAME         a key typed while the game was busy: it arrives as
//                      the next wait for a key begins, so it does not end it
//   timeout            a limited wait runs out here
//   screen DIGEST      the game waits for a key with this on the screen
// Blank lines and lines starting with # are skipped.

#include <cstdint>
#include <deque>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/keys.h"

namespace recording {

enum class EventKind : std::uint8_t { key, ticks, snap, clock, ahead, timeout, screen };

struct ScriptEvent {
  EventKind kind = EventKind::key;
  std::string name;            // the key as written (a blank as Space), or the snapshot's name
  platform::KeyPress press{};  // for key and ahead
  std::uint64_t ticks = 0;  // for ticks; the hundredths of the day for clock; the digest for screen
  int line_number = 0;      // where it stands in the script, for a replay's complaint
  std::string line;
};

struct ScriptError {
  int line_number = 0;
  std::string line;
  std::string what;
};

// Parses a whole script; on the first bad line returns nothing and fills `error`.
std::optional<std::deque<ScriptEvent>> parse_script(std::istream& in, ScriptError& error);

// "HH:MM:SS.CC" (hundredths optional) in hundredths since midnight, and back.
std::optional<std::uint32_t> parse_start_time(std::string_view text);
std::string clock_text(std::uint32_t centiseconds);

// What a screen event holds: a digest of the visible framebuffer and the
// palette, and its 16 hexadecimal digits.
std::uint64_t screen_digest(const platform::Display& display);
std::string digest_text(std::uint64_t digest);

}  // namespace recording
