#pragma once
// The game as it is played, kept: every game played is recorded to a file
// of its own (made at the player's first key), a kept game that never ended
// goes on from where it stopped, and a recording watched can be taken over.
//
// The keeper stands between the host and the game. It plays through one of
// two hosts of the recording module: a Playback while a kept game is played
// again (at once, with the playback's checks) or a recording is watched, and
// a Recorder from the wait where the player has the controls. Going on, the
// recording is played back into the very wait where it stopped, and the
// recorder writes on in the same file; taking over, the rest of the watched
// recording is dropped and the new file begins with what was watched.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "recording/heading.h"
#include "recording/playback.h"
#include "recording/recorder.h"
#include "recording/script.h"

namespace platform {
struct Machine;
}

namespace recording {

// What a kept file holds, read as a continue reads it.
struct KeptText {
  std::string whole;       // up to the end of its last whole line: a torn last line left out
  bool ended = false;      // the game ended (its exit is written)
  int stage = 0;           // the highest stage whose battle was reached, 0 before the first
  std::string outcome;     // "victory", "defeat", "stopped" (status), "" while it has not ended
  std::string hit_points;  // at the last battle screen: "tank 1200, cannon 900, enemy 3000"
};

// Reads a kept recording's text as a continue does.
KeptText read_kept_text(std::string_view text);

// A game to go on with: its events, its file open to write on (locked, cut
// to its last whole line) and the heading's reduced flashing.
struct GoingOn {
  std::deque<ScriptEvent> events;
  std::FILE* file = nullptr;
  bool calm = false;  // played with reduced flashing
  // Called when the game goes astray in the kept events (it does not play
  // again here): the file is closed by then, and a new game begins. What it
  // returns is the line for the player (refused_line). Unset, the playback
  // ends the program as a replay does.
  std::function<std::string(const std::string& what)> refused;
  // The pictures and pack to go on with, where they are not this run's.
  std::optional<PicturesPlayed> with;
  std::string began{};  // when it began ("13:17"), for the narration; empty when not known
};

class KeptGame final : public platform::Host {
 public:
  // A new game's file is made by `create` at the player's first key; `here`
  // names the pictures this run plays with, in every recording it begins.
  KeptGame(platform::Host& inner, std::function<std::FILE*()> create, std::string heading,
           PicturesPlayed here = {});

  // Removes the file `create` made last: a game that ends before its first
  // battle leaves no file (nor does one whose first write failed).
  void set_forget(std::function<void()> forget) { recorder_.set_forget(std::move(forget)); }

  // Any thread: true while this game is a new one that has not reached a
  // battle; its file, if made, is worth nothing to go on with.
  bool empty_game() const { return recorder_.empty_game(); }

  void bind(platform::Machine& machine);

  // The keyboard whose presses the inner host's waits watch; a press held
  // until the game looks.
  platform::Keyboard& inbox() { return recorder_.inbox(); }
  void hold(const platform::KeyPress& press) { recorder_.hold(press); }
  void set_failure_line(std::string line) { recorder_.set_failure_line(std::move(line)); }

  // Before the game starts: go on with a kept game, or watch a recording
  // (which the player may take over).
  void go_on(GoingOn game);
  void watch(std::deque<ScriptEvent> events);

  // The watched recording's playback, for the viewer's keys (null when
  // none): set before the game starts, then never replaced.
  Playback* viewer() { return watching_.get(); }

  // Any thread: go on with `game` at the next wait, if the player has not
  // pressed a key yet in this game (the title's wait, or the wait a kept
  // game went on into: the player steps through the kept games). False
  // when too late.
  bool ask_go_on(GoingOn game);

  // Any thread: true while ask_go_on may be heard (the player has the
  // controls, no game is asked for yet, the program is not ending).
  bool may_go_on();

  // True once the player has the controls (always, for a new game).
  bool playing();

  // Any thread: true once this game's file could not be made or written.
  bool not_kept() const { return recorder_.failed(); }
  // Any thread: the line said then, with why.
  std::string not_kept_line() const { return recorder_.failure_said(); }

  // Any thread: true once a kept game went astray and a new game began.
  bool refused_game();
  // Any thread: what `refused` said of it.
  std::string refused_line();

  // Instead of a kept file of its own, the game is written to `file` at once.
  void record_to(std::FILE* file);

  // The game thread, after catching Restart: the game again from its start,
  // as the reason for it asks.
  void restart(platform::Machine& machine);

  void open_display(const platform::Display& display) override { inner_.open_display(display); }
  void close_display() override { inner_.close_display(); }
  std::uint64_t ticks() override;
  std::uint32_t centiseconds_of_day() override;
  void wait_begins() override;
  void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) override;
  void wait_tick() override;
  void beep() override { inner_.beep(); }
  void pause(std::chrono::microseconds length) override;
  void file_opened(std::string_view name, int error) override;
  [[noreturn]] void exit_process(int status) override;
  void trace(std::string_view line) override;
  void report(std::string_view line) override;
  void file_wanted(std::string_view name) override { inner_.file_wanted(name); }
  void text_replaced() override { inner_.text_replaced(); }

 private:
  // The playback that plays now, or null once the player has the controls.
  Playback* replaying();
  void start_going_on(GoingOn game);
  // The game plays with `pictures` from here on (the pack, the current folder).
  void use_pictures(const PicturesPlayed& pictures);

  platform::Host& inner_;
  std::function<std::FILE*()> create_;
  std::string heading_;
  PicturesPlayed here_;
  std::optional<PicturesPlayed> using_;  // set: the pictures to use once bound
  Recorder recorder_;
  platform::Machine* machine_ = nullptr;

  std::unique_ptr<Playback> watching_;  // a recording watched
  std::unique_ptr<Playback> kept_;      // a kept game played again
  std::FILE* kept_file_ = nullptr;      // its file, until the recorder writes on in it
  std::function<std::string(const std::string&)> refused_;
  std::string began_;  // the kept game's, for the host at the player's first wait
  int stage_ = 0;
  bool going_on_due_ = false;
  Playback* playback_ = nullptr;  // the one that plays, until the hand-over

  std::mutex lock_;  // guards what follows
  std::optional<GoingOn> asked_;
  bool playing_ = true;
  bool new_game_ = false;  // the kept game went astray: a new one
  bool refused_ever_ = false;
  std::string refused_line_;
};

}  // namespace recording
