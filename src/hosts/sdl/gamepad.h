#pragma once
// The window's gamepads: SDL's game controllers, and joysticks SDL knows no
// layout for, opened as they come and closed as they go, their events
// turned into key presses by the pads' one mapping (platform/pad_map.h).

#include <SDL.h>

#include <array>

#include "hosts/sdl/key_map.h"
#include "platform/pad_map.h"

namespace hosts::sdl {

struct Gamepad {
  SDL_JoystickID id = -1;                    // -1: a free place
  SDL_GameController* controller = nullptr;  // null for a pad of unknown layout
  SDL_Joystick* joystick = nullptr;
  std::uint8_t hat = SDL_HAT_CENTERED;  // an unknown pad's first hat, as last seen
  platform::PadState state;
};

// Main thread only. A pad beyond the table's places is left closed.
struct Gamepads {
  std::array<Gamepad, 16> pads{};
  platform::PadLine line;  // one command line for every pad
};

// One SDL event: opens, closes or reads a pad, sending what it types to
// `sink`. True when the event sent a press.
bool on_pad_event(Gamepads& g, const SDL_Event& e, const PressSink& sink);

// The keyboard's presses, told to the pads on their way to `sink`.
PressSink noted_by_pads(Gamepads& g, PressSink sink);

// The pad mapping's buttons for SDL's controller buttons.
platform::PadButton pad_button_of(SDL_GameControllerButton b);

}  // namespace hosts::sdl
