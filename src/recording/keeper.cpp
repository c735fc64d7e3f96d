/*
 * Passes the game's calls to a playback or to the recorder, and moves from one to the other when
 * the player gets the controls. The calls defined here for time, waits, files and traces go
 * through replaying(), which also does the hand-over itself and then leaves playback_ null. A game
 * starts over by the Restart exception: wait_event throws it for a kept game asked for, the astray
 * callback for one refused, and restart() then picks the case from asked_, new_game_ and
 * playback_. Requests from other threads are left under lock_ and acted on by the game thread.
 */
#include "recording/keeper.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/machine.h"
#include "platform/picture_folder.h"
#include "recording/heading.h"

namespace recording {

namespace {

// The highest stage whose battle picture the events open, or 0.
int stage_of_events(const std::deque<ScriptEvent>& events) {
  int stage = 0;
  for (const ScriptEvent& e : events) {
    if (e.kind == EventKind::file) stage = std::max(stage, stage_of_picture(e.name));
  }
  return stage;
}

}  // namespace

KeptText read_kept_text(std::string_view text) {
  KeptText kept;
  const auto last = text.rfind('\n');
  // "a\nb\nfi" leaves "a\nb\n", and a text without a newline leaves nothing. The length of `whole`
  // is also where open_game_to_go_on cuts the file.
  kept.whole = last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
  std::string_view last_picture;
  std::string_view rest = kept.whole;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // `whole` is empty or ends in a newline, so `end` is found for each line here.
    rest.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("file ")) {
      // The name is what follows the second blank, so it may hold blanks itself.
      const auto blank = line.find(' ', 5);
      if (blank == std::string_view::npos) continue;
      last_picture = line.substr(blank + 1);
      kept.stage = std::max(kept.stage, stage_of_picture(last_picture));
    } else if (line.starts_with("# hit points ")) {
      kept.hit_points = line.substr(13);
    } else if (line.starts_with("# exit ")) {
      int status = 0;
      const std::string_view number = line.substr(7);
      // Text that is no number leaves `status` at 0, and then the last picture opened decides:
      // "ending.gif" is a victory, "lose1.gif" a defeat, another or none a break.
      std::from_chars(number.data(), number.data() + number.size(), status);
      kept.ended = true;
      if (status == 1) {
        kept.outcome = "fatal error";
      } else if (status != 0) {
        kept.outcome = "ended with status " + std::to_string(status);
      } else if (last_picture == "ending.gif") {
        kept.outcome = "victory";
      } else if (last_picture == "lose1.gif") {
        kept.outcome = "defeat";
      } else {
        kept.outcome = "break";
      }
    }
  }
  return kept;
}

KeptGame::KeptGame(platform::Host& inner, std::function<std::FILE*()> create, std::string heading,
                   PicturesPlayed here)
    : inner_(inner),
      create_(std::move(create)),
      heading_(std::move(heading)),
      here_(std::move(here)),
      recorder_(inner) {
  recorder_.set_picture_lines(picture_lines(here_));
  // A new game is begun even when go_on or watch follows: those set playback_, which goes before
  // the recorder until the hand-over.
  recorder_.begin(create_, heading_);
}

void KeptGame::use_pictures(const PicturesPlayed& pictures) {
  if (!machine_) {
    using_ = pictures;
    return;
  }
  using_.reset();
  machine_->pack_folder = pictures.pack;
  if (!pictures.pictures.empty()) {
    std::error_code ec;
    std::filesystem::current_path(platform::path_from_utf8(pictures.pictures), ec);
  }
}

void KeptGame::bind(platform::Machine& machine) {
  machine_ = &machine;
  if (using_) use_pictures(*using_);
  recorder_.bind(machine);
  if (watching_) watching_->bind(machine);
  if (kept_) kept_->bind(machine);
}

void KeptGame::start_going_on(GoingOn game) {
  began_ = std::move(game.began);
  // Has to be read before the events are moved into the playback below.
  stage_ = stage_of_events(game.events);
  inner_.kept_game_replaying(true);
  // This destroys the playback of an earlier kept game. When the player steps from one game to
  // another nothing points to it any more, as wait_event throws for an asked game only once
  // playback_ is null.
  kept_ = std::make_unique<Playback>(inner_, std::move(game.events));
  kept_->play_then_hand_over();
  kept_file_ = game.file;
  refused_ = std::move(game.refused);
  if (game.with) use_pictures(*game.with);
  // Without a word for the player the playback's own end stands (the page's,
  // which has no exceptions, sets the game aside itself).
  if (refused_) {
    // Runs inside the playback, so it only notes the outcome and throws; restart() begins the new
    // game. The file is closed before `refused_` is called, as GoingOn promises, and the lock is
    // released before the throw.
    kept_->on_astray([this](const std::string& what) {
      // Not this game to go on with: a new one, and the player told why.
      std::fclose(kept_file_);
      kept_file_ = nullptr;
      std::string line = refused_(what);
      {
        const std::lock_guard guard(lock_);
        new_game_ = true;
        refused_ever_ = true;
        refused_line_ = std::move(line);
      }
      inner_.kept_game_replaying(false);
      throw Restart{};
    });
  }
  // Before the game starts there may be no machine yet; bind() then passes it on.
  if (machine_) kept_->bind(*machine_);
  playback_ = kept_.get();
  const std::lock_guard guard(lock_);
  playing_ = false;
}

void KeptGame::go_on(GoingOn game) { start_going_on(std::move(game)); }

void KeptGame::watch(std::deque<ScriptEvent> events) {
  watching_ = std::make_unique<Playback>(inner_, std::move(events));
  if (machine_) watching_->bind(*machine_);
  playback_ = watching_.get();
  const std::lock_guard guard(lock_);
  playing_ = false;
}

void KeptGame::record_to(std::FILE* file) {
  recorder_.go_on(file, 0, false);
  recorder_.begin(nullptr, heading_);
}

// Only leaves the request; wait_event acts on it. Once accepted, the game's file is closed there
// if the player has pressed a key meanwhile. On false nothing here closes it.
bool KeptGame::ask_go_on(GoingOn game) {
  {
    const std::lock_guard guard(lock_);
    if (!playing_ || asked_ || (machine_ && machine_->ending)) return false;
    asked_ = std::move(game);
  }
  // Called with the lock released, since the wait it wakes leads back to wait_event, which takes
  // the lock.
  recorder_.interrupt();
  return true;
}

bool KeptGame::may_go_on() {
  const std::lock_guard guard(lock_);
  return playing_ && !asked_ && !(machine_ && machine_->ending);
}

bool KeptGame::refused_game() {
  const std::lock_guard guard(lock_);
  return refused_ever_;
}

std::string KeptGame::refused_line() {
  const std::lock_guard guard(lock_);
  return refused_line_;
}

bool KeptGame::playing() {
  const std::lock_guard guard(lock_);
  return playing_;
}

void KeptGame::restart(platform::Machine& machine) {
  std::optional<GoingOn> asked;
  bool new_game = false;
  {
    const std::lock_guard guard(lock_);
    // Both requests are taken out under one lock, so each is acted on once. The work follows
    // outside it: start_going_on locks again, and std::mutex cannot be locked twice by one thread.
    asked.swap(asked_);
    new_game = new_game_;
    new_game_ = false;
  }
  if (asked) {
    reset_machine(machine);
    machine.calm = asked->calm;
    // The game left was never played: a new one leaves nothing, a kept one
    // stays as it was.
    recorder_.drop();
    // Before start_going_on, which puts the asked game's own pictures, if it names some, over
    // these.
    use_pictures(here_);
    start_going_on(std::move(*asked));
    return;
  }
  if (new_game) {
    reset_machine(machine);
    // Still points to the playback that went astray; cleared, the calls go to the recorder.
    playback_ = nullptr;
    use_pictures(here_);
    recorder_.begin(create_, heading_);
    const std::lock_guard guard(lock_);
    playing_ = true;
    return;
  }
  if (playback_) playback_->restart(machine);  // the viewer went back a turn
}

Playback* KeptGame::replaying() {
  if (!playback_) return nullptr;
  const bool kept = playback_ == kept_.get();
  // Either kind of playback ends by handing over, but only a kept game also ends by playing out: a
  // watched recording at its end stays with its playback until it hands over.
  if (!playback_->handed_over() && !(kept && playback_->played_out())) return playback_;
  // The player has the controls from here on.
  if (kept) {
    // The recorder takes over the file and the playback's clock, so ticks go on from where they
    // stood. Clearing kept_file_ leaves the stream to the recorder alone.
    recorder_.go_on(kept_file_, playback_->ticks(), playback_->screen_at_hand_over());
    kept_file_ = nullptr;
    going_on_due_ = true;
  } else {
    // The new file first gets what was watched, then the clock is set to the time the playback had
    // reached.
    recorder_.begin(create_, heading_);
    recorder_.write_events(playback_->played());
    recorder_.set_clock(playback_->ticks());
  }
  playback_ = nullptr;
  const std::lock_guard guard(lock_);
  playing_ = true;
  return nullptr;
}

std::uint64_t KeptGame::ticks() {
  if (Playback* p = replaying()) return p->ticks();
  return recorder_.ticks();
}

std::uint32_t KeptGame::centiseconds_of_day() {
  if (Playback* p = replaying()) {
    const std::uint32_t now = p->centiseconds_of_day();
    // The reading itself may end the playback, so replaying() is asked again. `p` stays valid, as
    // the hand-over clears playback_ but keeps the object. A kept game's reading is returned in
    // either case.
    if (replaying() || p == kept_.get()) return now;
    // Taken over at the end of a watched recording: the recorder's reading.
  }
  return recorder_.centiseconds_of_day();
}

void KeptGame::wait_begins() {
  if (Playback* p = replaying()) {
    p->wait_begins();
    if (replaying()) return;
  }
  // Keys held while the recording played arrive as this wait begins.
  recorder_.wait_begins();
}

void KeptGame::wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) {
  {
    const std::lock_guard guard(lock_);
    if (asked_) {
      // The title's wait, before the player's first key: the kept game
      // instead; once the player has played, too late.
      if (!playback_ && !recorder_.keyed() && !machine_->ending) throw Restart{};
      std::fclose(asked_->file);
      asked_.reset();
    }
  }
  // A hand-over returns at once: the game looks again, and its next wait
  // is the recorder's.
  if (Playback* p = replaying()) return p->wait_event(seen_presses, deadline);
  if (going_on_due_) {
    // The first wait the player has: the host says where the game goes on.
    going_on_due_ = false;
    inner_.kept_game_goes_on(began_, stage_);
  }
  recorder_.wait_event(seen_presses, deadline);
}

void KeptGame::wait_tick() {
  if (Playback* p = replaying()) return p->wait_tick();
  recorder_.wait_tick();
}

void KeptGame::pause(std::chrono::microseconds length) {
  if (Playback* p = replaying()) return p->pause(length);
  recorder_.pause(length);
}

void KeptGame::file_opened(std::string_view name, int error) {
  if (Playback* p = replaying()) return p->file_opened(name, error);
  recorder_.file_opened(name, error);
}

void KeptGame::exit_process(int status) {
  if (Playback* p = replaying()) p->exit_process(status);
  // Has to come before the recorder's exit_process, which does not return.
  recorder_.forget_empty_game();
  recorder_.exit_process(status);
}

void KeptGame::trace(std::string_view line) {
  if (Playback* p = replaying()) return p->trace(line);
  recorder_.trace(line);
}

void KeptGame::report(std::string_view line) {
  if (Playback* p = replaying()) return p->report(line);
  recorder_.report(line);
}

}  // namespace recording
