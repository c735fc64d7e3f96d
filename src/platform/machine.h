#pragma once
// Everything the game's services work on, in one record that is passed
// explicitly: the screen, the console, the keyboard and the generator, and
// the host they run on.

#include <atomic>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/rng.h"

namespace platform {

struct Machine {
  explicit Machine(Host& h) : host(h) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  Display display;
  TextConsole console;
  Keyboard keyboard;
  Rng rng;
  // The player's choice to calm the final stage's flashes: the scenes drop
  // their holds after full-screen fills. A host may change it while the
  // game runs (the window's F9, from its own thread).
  std::atomic<bool> calm = false;
  // A folder whose pictures stand in for the game's own of the same names;
  // empty for none.
  std::string pack_folder;
  // The program has begun to end (a break, a fatal error): only its last
  // key is still to come. Read by a host's own thread (the window's F5).
  std::atomic<bool> ending = false;
};

}  // namespace platform
