#pragma once
// The one boundary between the game and the machine it runs on. The game
// calls these from its own thread; a host may deliver key presses from
// another (through the Keyboard) and read the Display at any time.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct Display;

// The PC clock: 1193182 / 65536 ticks a second, about 18.2.
inline constexpr std::uint64_t pit_hz = 1193182;
inline constexpr std::uint64_t tick_divisor = 65536;

class Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host() = default;

  // First switch to the graphics mode: from now on the host shows the
  // display's framebuffer through its palette, continuously, with no call
  // from the game.
  virtual void open_display(const Display& display) = 0;

  // The end of the program: back to the start mode (the window closes).
  virtual void close_display() = 0;

  // Ticks of the PC clock counted from a fixed phase.
  virtual std::uint64_t ticks() = 0;

  // Local time of day in hundredths of a second since midnight, moving in
  // steps of one tick.
  virtual std::uint32_t centiseconds_of_day() = 0;

  // A wait for a key begins: the keyboard's press count is read next. A host
  // that holds presses back until the game looks (a recording, a replay)
  // hands over the keys typed ahead here, so that they do not end the wait.
  virtual void wait_begins() {}

  // Blocks the game thread until the keyboard's press count is no longer
  // `seen_presses` or, given a deadline, until ticks() reaches it. May return
  // early; the caller tests its condition again.
  virtual void wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) = 0;

  // Blocks until the clock has moved on by a tick: the idle step of a loop
  // that watches the time of day.
  virtual void wait_tick() = 0;

  // A short tone; returns at once.
  virtual void beep() = 0;

  // A short real-time pause that paces drawing for the eye. It never moves
  // the game's clock; a host without a display may skip it.
  virtual void pause(std::chrono::microseconds length) = 0;

  // Ends the process with this exit status.
  [[noreturn]] virtual void exit_process(int status) = 0;

  // The game is about to open this file. A host whose files arrive after
  // the game has started (the page's pictures) blocks until it is there.
  virtual void file_wanted(std::string_view /*name*/) {}

  // The game has opened the file `name` to read (`error` 0) or failed to
  // (its error code). A host that checks the files a game reads (a
  // recording, a replay) reads the file again by the same name.
  virtual void file_opened(std::string_view /*name*/, int /*error*/) {}

  // The console's text is about to be wiped or scrolled away, or the screen
  // to stand for another picture: a host that narrates the screen says what
  // is new first, since a replay at full speed may not pause before.
  virtual void text_replaced() {}
  // A kept game is played again, unseen, to the wait where it stopped
  // (`replaying`), or no longer is, a new game begun instead: a host that
  // narrates says nothing of the replay.
  virtual void kept_game_replaying(bool /*replaying*/) {}
  // The kept game has reached that wait, and the player has the controls:
  // the game begun at `began` ("13:17", empty when not known), at `stage`
  // (the highest whose battle it reached, 0 before the first).
  virtual void kept_game_goes_on(std::string_view /*began*/, int /*stage*/) {}

  // One line of the scripted runner's trace; other hosts ignore it.
  virtual void trace(std::string_view /*line*/) {}

  // One line for whoever started the program, outside the screen: a
  // problem and the file it concerns, such as "map2.gif: File Not Found".
  // The window host writes it to standard error after the program's name.
  virtual void report(std::string_view /*line*/) {}
};

}  // namespace platform
