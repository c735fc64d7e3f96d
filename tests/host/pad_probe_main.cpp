// pad_probe: the game in its window, recorded, with virtual gamepads that a
// test drives through a file of commands, for the gamepad test.
//   pad_probe RECORDING COMMANDS DONE
// COMMANDS is read as it grows, one command a line, each carried out on its
// own turn of the window's loop (so that SDL sees every change), and its
// number then written to DONE:
//   attach NAME controller|joystick    detach NAME
//   press NAME BUTTON    release NAME BUTTON
//   hat NAME VALUE    stick NAME VALUE
// A controller's buttons are SDL's names (a, back, start, dpdown...), the
// plain joystick's their numbers.

#include <SDL.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "hosts/sdl/recording_files.h"
#include "hosts/sdl/window.h"
#include "main.h"
#include "virtual_pad.h"

namespace {

struct Driver {
  std::ifstream commands;
  std::string partial;
  std::deque<std::string> pending;
  std::FILE* done = nullptr;
  int carried_out = 0;
  std::map<std::string, VirtualPad> pads;
};

bool carry_out(Driver& d, const std::string& line) {
  std::istringstream in(line);
  std::string verb, name, arg;
  in >> verb >> name >> arg;
  if (verb == "attach") {
    d.pads[name] = attach_virtual_pad(arg == "controller");
    return d.pads[name].device >= 0;
  }
  auto pad = d.pads.find(name);
  if (pad == d.pads.end()) return false;
  if (verb == "detach") {
    detach_virtual_pad(pad->second);
    d.pads.erase(pad);
    return true;
  }
  if (verb == "press" || verb == "release")
    return set_virtual_button(pad->second, arg, verb == "press");
  if (verb == "hat") return set_virtual_hat(pad->second, static_cast<Uint8>(std::stoi(arg)));
  if (verb == "stick") return set_virtual_stick(pad->second, static_cast<Sint16>(std::stoi(arg)));
  return false;
}

void turn(Driver& d) {
  d.commands.clear();
  for (char c; d.commands.get(c);) {
    if (c != '\n') {
      d.partial += c;
      continue;
    }
    d.pending.push_back(d.partial);
    d.partial.clear();
  }
  if (d.pending.empty()) return;
  const std::string line = d.pending.front();
  d.pending.pop_front();
  if (!carry_out(d, line)) {
    std::fprintf(stderr, "pad_probe: cannot %s: %s\n", line.c_str(), SDL_GetError());
  }
  std::fprintf(d.done, "%d\n", ++d.carried_out);
  std::fflush(d.done);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: pad_probe RECORDING COMMANDS DONE [NOTE ANSWERED]\n");
    return 2;
  }
  auto recording = hosts::sdl::open_recording(argv[1], "");
  if (!recording) return 2;
  static Driver driver;
  driver.commands.open(argv[2]);
  driver.done = std::fopen(argv[3], "w");
  if (!driver.commands || driver.done == nullptr) {
    std::fprintf(stderr, "pad_probe: cannot open %s or %s\n", argv[2], argv[3]);
    return 2;
  }
  hosts::sdl::WindowHooks hooks;
  hooks.turn = [] { turn(driver); };
  hosts::sdl::WindowStart start;
  start.recording = std::move(*recording);
  // A note held over the picture, as the first start's warning is; the file
  // ANSWERED is made when the player answers it.
  if (argc == 6) {
    start.held_note = argv[4];
    start.held_note_seen = [answered = std::string(argv[5])] {
      if (std::FILE* f = std::fopen(answered.c_str(), "w")) std::fclose(f);
    };
  }
  hosts::sdl::run_window_host([](platform::Machine& m) { run_program(m); }, hooks, start);
}
