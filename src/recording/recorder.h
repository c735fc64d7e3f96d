#pragma once
// A game written as it is played, in the event script that every player of
// scripts plays to the same screens and the same end.
//
// The recorder stands between the host the game plays on and the game. The
// tick clock the game sees moves only as the recording says (the ticks of a
// block, the run-out of a limited wait), and a key press reaches the game
// only where the recording can name the moment: at a block, or as a wait
// begins. Until then the host's presses are held in the recorder's inbox,
// which the host's own waits watch.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/keys.h"
#include "recording/script.h"

namespace platform {
struct Machine;
}

namespace recording {

// An event as the recorder writes it: "key Enter", "ticks 18", "screen DIGEST".
std::string event_line(const ScriptEvent& event);

class Recorder final : public platform::Host {
 public:
  // Writes to `file` event by event, each flushed at once, so that a closed
  // window or a crash loses nothing played. `heading` names the program and
  // the date on the recording's first line; the format line after it names
  // the program's version. The inner host's waits must
  // watch inbox().
  Recorder(platform::Host& inner, std::FILE* file, const std::string& heading);

  // A recorder that writes nothing until begin() or go_on().
  explicit Recorder(platform::Host& inner) : inner_(inner) {}

  // A new recording whose file `open` makes as the first key is written: a
  // game never played leaves none. Drops whatever was written before.
  void begin(std::function<std::FILE*()> open, const std::string& heading);

  // A recording that goes on in `file` after its events were played back:
  // the game's clock stands at `clock`; `screen_written` when the recording
  // ends with the screen of the wait the game is in.
  void go_on(std::FILE* file, std::uint64_t clock, bool screen_written);

  // The game's clock stands at `clock` (after events played back).
  void set_clock(std::uint64_t clock) { clock_ = clock; }

  // Events played back, written as they were (snapshots left out); ending
  // in a wait, that wait's screen is not written again.
  void write_events(const std::deque<ScriptEvent>& events);

  // True once the recording holds a key of the player's.
  bool played() const { return file_ != nullptr || broken_; }

  // True once a key of the player's reached the game since begin() or go_on().
  bool keyed() const { return keyed_; }

  // Comment lines written after the format line of each new recording
  // (picture_lines, heading.h).
  void set_picture_lines(std::string lines) { picture_lines_ = std::move(lines); }

  // Removes the file the opener of begin() made last (closed by then): an
  // empty game's, which holds nothing worth keeping.
  void set_forget(std::function<void()> forget) { forget_ = std::move(forget); }

  // Any thread: true while the recording is of a game the opener made that
  // has not reached a battle (no battle picture opened): nothing to go on with.
  bool empty_game() const { return made_.load() && !progress_.load(); }

  // The game thread: an empty game's file closed and removed.
  void forget_empty_game();

  // The game thread: the file closed as it is, and nothing more written.
  void drop();

  // The line reported, once, when the file cannot be made or written.
  void set_failure_line(std::string line) { failure_line_ = std::move(line); }

  void bind(platform::Machine& machine) { machine_ = &machine; }

  // The keyboard whose presses the inner host's waits watch.
  platform::Keyboard& inbox() { return inbox_; }

  // Any thread: one key press, held until the game looks.
  void hold(const platform::KeyPress& press);

  // Any thread: the wait for a key in progress returns with no key, so that
  // the game's host looks at what it was asked meanwhile.
  void interrupt();

  // Any thread: true once the file could not be made or written.
  bool failed() const { return failed_.load(); }
  // Any thread: the line reported then, with the system's reason.
  std::string failure_said() const;

  void open_display(const platform::Display& display) override { inner_.open_display(display); }
  void close_display() override { inner_.close_display(); }
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override;
  void wait_begins() override;
  void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) override;
  void wait_tick() override;
  void beep() override { inner_.beep(); }
  void pause(std::chrono::microseconds length) override { inner_.pause(length); }
  void file_opened(std::string_view name, int error) override;
  [[noreturn]] void exit_process(int status) override;
  void trace(std::string_view line) override;
  void report(std::string_view line) override;
  void file_wanted(std::string_view name) override { inner_.file_wanted(name); }
  void text_replaced() override { inner_.text_replaced(); }

 private:
  void write(const std::string& line);
  void fail();
  void deliver(const platform::KeyPress& press, std::string_view verb);
  // The oldest press held, if any; `seen` takes the inbox's count of
  // presses at the same moment, for a wait that follows.
  // `interrupted`, given, takes (and clears) whether interrupt() was called.
  std::optional<platform::KeyPress> take_held(std::uint32_t* seen = nullptr,
                                              bool* interrupted = nullptr);

  platform::Host& inner_;
  std::FILE* file_ = nullptr;
  std::function<std::FILE*()> open_;  // set: lines wait in pending_ for the first key
  std::string pending_;
  bool broken_ = false;               // the file failed: the game goes on unrecorded
  std::atomic<bool> failed_ = false;  // broken_, for any thread
  bool interrupted_ = false;          // guarded by inbox_.lock
  bool screen_written_ = false;       // the next wait's screen is written already
  std::string failure_line_ = "cannot write the recording any further";
  std::string picture_lines_;
  mutable std::mutex failure_lock_;  // guards failure_said_
  std::string failure_said_;
  std::function<void()> forget_;
  bool keyed_ = false;
  std::atomic<bool> made_ = false;      // the file is the opener's, made at the first key
  std::atomic<bool> progress_ = false;  // the game has opened a battle picture
  platform::Machine* machine_ = nullptr;
  std::uint64_t clock_ = 0;   // the game thread's only
  platform::Keyboard inbox_;  // its lock also guards held_
  std::deque<platform::KeyPress> held_;
};

}  // namespace recording
