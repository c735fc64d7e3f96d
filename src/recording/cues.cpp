#include "recording/cues.h"

#include "platform/files.h"

namespace recording {

ScriptFeed make_feed(std::deque<ScriptEvent> events) {
  ScriptFeed feed;
  for (const ScriptEvent& e : events) {
    if (e.kind == EventKind::clock) feed.clocked = true;
    if (e.kind == EventKind::file) feed.files = true;
  }
  feed.events = std::move(events);
  return feed;
}

namespace {

Cue mismatch(const ScriptEvent& event, const std::string& what) {
  return Cue{CueKind::mismatch, event, where(event) + ": " + what};
}

Cue pop_as(ScriptFeed& feed, CueKind kind) {
  Cue cue{kind, std::move(feed.events.front()), ""};
  feed.events.pop_front();
  return cue;
}

// Where the next event past the leading snaps stands.
std::size_t first_after_snaps(const ScriptFeed& feed) {
  std::size_t i = 0;
  while (i < feed.events.size() && feed.events[i].kind == EventKind::snap) ++i;
  return i;
}

void write_snaps(ScriptFeed& feed, const SnapWriter& snap) {
  while (!feed.events.empty() && feed.events.front().kind == EventKind::snap) {
    if (snap) snap(feed.events.front().name);
    feed.events.pop_front();
  }
}

}  // namespace

Cue cue_for_clock(ScriptFeed& feed, const SnapWriter& snap) {
  const std::size_t i = first_after_snaps(feed);
  if (i == feed.events.size()) return Cue{feed.clocked ? CueKind::ended : CueKind::none, {}, ""};
  const ScriptEvent& next = feed.events[i];
  switch (next.kind) {
    case EventKind::clock: write_snaps(feed, snap); return pop_as(feed, CueKind::clock);
    case EventKind::key:
    case EventKind::ticks:
    case EventKind::file:
      // A hand-written script leaves the time to the host's own clock.
      if (!feed.clocked) return Cue{};
      break;
    default: break;
  }
  return mismatch(next, "the game reads the time of day here");
}

Cue cue_for_file(ScriptFeed& feed, std::string_view name,
                 const std::function<std::optional<std::uint64_t>()>& digest,
                 const SnapWriter& snap) {
  if (!feed.files) return Cue{};  // made before recordings named their files
  const std::size_t i = first_after_snaps(feed);
  // A recording cut short: the next block ends it.
  if (i == feed.events.size()) return Cue{};
  const ScriptEvent& next = feed.events[i];
  if (next.kind != EventKind::file)
    return mismatch(next, "the game opens " + quoted_text(name) + " here");
  if (next.name != name) {
    return mismatch(next,
                    "the game opens " + quoted_text(name) + " here, not " + quoted_text(next.name));
  }
  const std::optional<std::uint64_t> found = digest();
  if (found.has_value() == next.missing || (found && *found != next.ticks)) {
    const std::string file = quoted_text(name);
    if (!found) return mismatch(next, file + " is missing here; the recording was made with it");
    if (next.missing) return mismatch(next, file + " is here; the recording was made without it");
    return mismatch(next, file + " is not the recording's picture (its digest here is " +
                              digest_text(*found) +
                              "): the replay needs the pictures it was made with");
  }
  write_snaps(feed, snap);
  feed.events.pop_front();
  return Cue{};
}

std::optional<std::uint64_t> file_digest(std::string_view name, std::string_view pack_folder,
                                         int error) {
  if (error != 0) return std::nullopt;
  std::uint64_t digest = digest_start;
  const int read = platform::read_whole_file(
      name, pack_folder, [&digest](const std::uint8_t* bytes, std::size_t count) {
        digest = digest_bytes(digest, bytes, count);
      });
  if (read != 0) return std::nullopt;
  return digest;
}

std::deque<ScriptEvent> take_ahead(ScriptFeed& feed) {
  std::deque<ScriptEvent> keys;
  while (!feed.events.empty() && feed.events.front().kind == EventKind::ahead) {
    keys.push_back(std::move(feed.events.front()));
    feed.events.pop_front();
  }
  return keys;
}

Cue cue_for_block(ScriptFeed& feed, bool limited, const std::function<std::uint64_t()>& digest,
                  const SnapWriter& snap) {
  for (;;) {
    write_snaps(feed, snap);
    if (feed.events.empty()) return Cue{limited ? CueKind::run_out : CueKind::ended, {}, ""};
    const ScriptEvent& next = feed.events.front();
    switch (next.kind) {
      case EventKind::screen:
        if (const std::uint64_t shown = digest(); next.ticks != shown) {
          return mismatch(next, "the screen differs (the game shows " + digest_text(shown) + ")");
        }
        feed.events.pop_front();
        continue;
      case EventKind::key: return pop_as(feed, CueKind::key);
      case EventKind::ticks:
        // A limited wait leaves ticks to a later block and runs out.
        if (limited) return Cue{CueKind::run_out, {}, ""};
        return pop_as(feed, CueKind::ticks);
      case EventKind::timeout:
        if (limited) return pop_as(feed, CueKind::run_out);
        return mismatch(next, "the game waits for a key with no time limit here");
      case EventKind::clock:
      case EventKind::ahead:
      case EventKind::file: return mismatch(next, "the game waits for a key here");
      case EventKind::snap: break;  // written above
    }
  }
}

}  // namespace recording
