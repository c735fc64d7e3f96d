#pragma once
// The event script of the headless runner: one event a line.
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
// The script format is shared: the window writes recordings in it and plays
// them back.

#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/keys.h"

namespace platform::headless {

enum class EventKind : std::uint8_t { key, ticks, snap, clock, ahead, timeout, screen };

struct ScriptEvent {
  EventKind kind = EventKind::key;
  std::string name;         // the key as written (a blank as Space), or the snapshot's name
  KeyPress press{};         // for key and ahead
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
std::uint64_t screen_digest(const Display& display);
std::string digest_text(std::uint64_t digest);

// The script as a replay reads it, front first.
struct ScriptFeed {
  std::deque<ScriptEvent> events;
  bool clocked = false;  // holds clock events: every reading of the time of day takes one
};

ScriptFeed make_feed(std::deque<ScriptEvent> events);

// What the script gives the game at one of its calls.
enum class CueKind : std::uint8_t {
  none,      // nothing of the script's: the host's own clock
  key,       // deliver `event`'s press
  ticks,     // `event`'s ticks pass
  run_out,   // the limited wait runs out
  clock,     // the time of day is `event`'s
  ended,     // the script is over
  mismatch,  // the replay has gone astray: `what` says where and how
};

struct Cue {
  CueKind kind = CueKind::none;
  ScriptEvent event;
  std::string what;  // for mismatch: "line N: LINE: what differed"
};

using SnapWriter = std::function<void(const std::string& name)>;

// At a reading of the time of day.
Cue cue_for_clock(ScriptFeed& feed, const SnapWriter& snap);

// As a wait for a key begins: the keys typed ahead of it, in order.
std::deque<ScriptEvent> take_ahead(ScriptFeed& feed);

// The game blocks waiting for a key, with the screen whose digest `digest`
// gives; a limited wait takes only a key or its run-out from the script.
Cue cue_for_block(ScriptFeed& feed, bool limited, const std::function<std::uint64_t()>& digest,
                  const SnapWriter& snap);

}  // namespace platform::headless
