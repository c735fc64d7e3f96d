#pragma once
// Which event of a script answers each call of the game, and where the game
// has asked for another than the next: shared by every player of scripts,
// the headless runner's and the recording's playback.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "recording/script.h"

namespace recording {

// The script as a replay reads it, front first.
struct ScriptFeed {
  std::deque<ScriptEvent> events;
  bool clocked = false;  // holds clock events: every reading of the time of day takes one
  bool files = false;    // holds file events: every file the game opens takes one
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

// The game opens the file `name`, whose bytes have the digest that `digest`
// gives (none when it could not be opened): none where the file is
// the script's, mismatch where the script has another event or another file.
Cue cue_for_file(ScriptFeed& feed, std::string_view name,
                 const std::function<std::optional<std::uint64_t>()>& digest,
                 const SnapWriter& snap);

// The digest of the file `name` (from the pack first) as a file event writes
// it: none when `error` says the game could not open it, or it cannot be
// read again.
std::optional<std::uint64_t> file_digest(std::string_view name, std::string_view pack_folder,
                                         int error);

// As a wait for a key begins: the keys typed ahead of it, in order.
std::deque<ScriptEvent> take_ahead(ScriptFeed& feed);

// The game blocks waiting for a key, with the screen whose digest `digest`
// gives; a limited wait takes only a key or its run-out from the script.
Cue cue_for_block(ScriptFeed& feed, bool limited, const std::function<std::uint64_t()>& digest,
                  const SnapWriter& snap);

}  // namespace recording
