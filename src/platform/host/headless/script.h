#pragma once
// The event script of the headless runner: one event a line.
//   key NAME     one key press (see platform::press_from_name)
//   type TEXT    every character of TEXT as one press each, blanks included
//   ticks N      N clock ticks pass with no key
//   snap NAME    the screen is written to DIR/NAME.png
// Blank lines and lines starting with # are skipped.

#include <cstdint>
#include <deque>
#include <istream>
#include <optional>
#include <string>

#include "platform/keys.h"

namespace platform::headless {

enum class EventKind : std::uint8_t { key, ticks, snap };

struct ScriptEvent {
  EventKind kind = EventKind::key;
  std::string name;         // the key as written (a blank as Space), or the snapshot's name
  KeyPress press{};         // for key
  std::uint64_t ticks = 0;  // for ticks
};

struct ScriptError {
  int line_number = 0;
  std::string line;
  std::string what;
};

// Parses a whole script; on the first bad line returns nothing and fills `error`.
std::optional<std::deque<ScriptEvent>> parse_script(std::istream& in, ScriptError& error);

}  // namespace platform::headless
