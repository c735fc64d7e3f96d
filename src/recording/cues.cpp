#include "recording/cues.h"

namespace recording {

ScriptFeed make_feed(std::deque<ScriptEvent> events) {
  ScriptFeed feed;
  for (const ScriptEvent& e : events) {
    if (e.kind == EventKind::clock) feed.clocked = true;
  }
  feed.events = std::move(events);
  return feed;
}

namespace {

Cue mismatch(const ScriptEvent& event, const std::string& what) {
  return Cue{CueKind::mismatch, event,
             "line " + std::to_string(event.line_number) + ": " + event.line + ": " + what};
}

Cue pop_as(ScriptFeed& feed, CueKind kind) {
  Cue cue{kind, std::move(feed.events.front()), ""};
  feed.events.pop_front();
  return cue;
}

void write_snaps(ScriptFeed& feed, const SnapWriter& snap) {
  while (!feed.events.empty() && feed.events.front().kind == EventKind::snap) {
    if (snap) snap(feed.events.front().name);
    feed.events.pop_front();
  }
}

}  // namespace

Cue cue_for_clock(ScriptFeed& feed, const SnapWriter& snap) {
  std::size_t i = 0;
  while (i < feed.events.size() && feed.events[i].kind == EventKind::snap) ++i;
  if (i == feed.events.size()) return Cue{feed.clocked ? CueKind::ended : CueKind::none, {}, ""};
  const ScriptEvent& next = feed.events[i];
  switch (next.kind) {
    case EventKind::clock: write_snaps(feed, snap); return pop_as(feed, CueKind::clock);
    case EventKind::key:
    case EventKind::ticks:
      // A hand-written script leaves the time to the host's own clock.
      if (!feed.clocked) return Cue{};
      break;
    default: break;
  }
  return mismatch(next, "the game reads the time of day here");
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
      case EventKind::ahead: return mismatch(next, "the game waits for a key here");
      case EventKind::snap: break;  // written above
    }
  }
}

}  // namespace recording
