#include "hosts/sdl/gamepad.h"

#include <utility>

namespace hosts::sdl {

using platform::PadButton;
using platform::PadPresses;

namespace {

Gamepad* find(Gamepads& g, SDL_JoystickID id) {
  for (Gamepad& p : g.pads) {
    if (p.id == id && id >= 0) return &p;
  }
  return nullptr;
}

// A pad's own event. SDL lets go of every button of a pad that is pulled
// out before it says so, and a Start let go must not be an Enter then.
Gamepad* plugged(Gamepads& g, SDL_JoystickID id) {
  Gamepad* pad = find(g, id);
  return pad != nullptr && SDL_JoystickGetAttached(pad->joystick) ? pad : nullptr;
}

void open_pad(Gamepads& g, int device_index) {
  if (find(g, SDL_JoystickGetDeviceInstanceID(device_index)) != nullptr) return;
  Gamepad* place = nullptr;
  for (Gamepad& p : g.pads) {
    if (p.id < 0) {
      place = &p;
      break;
    }
  }
  if (place == nullptr) return;
  Gamepad pad;
  if (SDL_IsGameController(device_index)) {
    pad.controller = SDL_GameControllerOpen(device_index);
    if (pad.controller == nullptr) return;
    pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
  } else {
    pad.joystick = SDL_JoystickOpen(device_index);
    if (pad.joystick == nullptr) return;
  }
  pad.id = SDL_JoystickInstanceID(pad.joystick);
  *place = pad;
}

// Unplugged: what it held does nothing more, and the line stays as it is.
void close_pad(Gamepads& g, SDL_JoystickID id) {
  Gamepad* pad = find(g, id);
  if (pad == nullptr) return;
  if (pad->controller != nullptr) {
    SDL_GameControllerClose(pad->controller);
  } else {
    SDL_JoystickClose(pad->joystick);
  }
  *pad = Gamepad{};
}

bool send(const PadPresses& p, const PressSink& sink) {
  for (int i = 0; i < p.count; ++i) sink(p.presses[static_cast<std::size_t>(i)]);
  return p.count > 0;
}

// An unknown pad's hat, each direction a button of the D-pad.
bool hat_moved(Gamepads& g, Gamepad& pad, std::uint8_t now, const PressSink& sink) {
  constexpr std::pair<std::uint8_t, PadButton> directions[] = {
      {SDL_HAT_UP, PadButton::up},
      {SDL_HAT_DOWN, PadButton::down},
      {SDL_HAT_LEFT, PadButton::left},
      {SDL_HAT_RIGHT, PadButton::right},
  };
  bool sent = false;
  // Let go first, so that a roll from one direction to the next is a press.
  for (const bool down : {false, true}) {
    for (const auto& [mask, button] : directions) {
      const bool was = (pad.hat & mask) != 0;
      const bool is = (now & mask) != 0;
      if (was != is && is == down)
        sent |= send(platform::pad_button(g.line, pad.state, button, down), sink);
    }
  }
  pad.hat = now;
  return sent;
}

}  // namespace

PadButton pad_button_of(SDL_GameControllerButton b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::a;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::b;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::x;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::guide;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::left_stick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::right_stick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::left_shoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::right_shoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::right;
    default: return PadButton::other;
  }
}

bool on_pad_event(Gamepads& g, const SDL_Event& e, const PressSink& sink) {
  switch (e.type) {
    case SDL_JOYDEVICEADDED: open_pad(g, e.jdevice.which); return false;
    case SDL_JOYDEVICEREMOVED: close_pad(g, e.jdevice.which); return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Gamepad* pad = plugged(g, e.cbutton.which);
      if (pad == nullptr || pad->controller == nullptr) return false;
      const auto button = pad_button_of(static_cast<SDL_GameControllerButton>(e.cbutton.button));
      return send(platform::pad_button(g.line, pad->state, button, e.cbutton.state == SDL_PRESSED),
                  sink);
    }
    case SDL_CONTROLLERAXISMOTION: {
      Gamepad* pad = plugged(g, e.caxis.which);
      if (pad == nullptr || pad->controller == nullptr || e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
        return false;
      return send(platform::pad_stick(g.line, pad->state, e.caxis.value), sink);
    }
    // A controller's joystick events come as controller events too.
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      Gamepad* pad = plugged(g, e.jbutton.which);
      if (pad == nullptr || pad->controller != nullptr) return false;
      return send(
          platform::pad_button(g.line, pad->state, platform::unknown_pad_button(e.jbutton.button),
                               e.jbutton.state == SDL_PRESSED),
          sink);
    }
    case SDL_JOYHATMOTION: {
      Gamepad* pad = plugged(g, e.jhat.which);
      if (pad == nullptr || pad->controller != nullptr || e.jhat.hat != 0) return false;
      return hat_moved(g, *pad, e.jhat.value, sink);
    }
    default: return false;
  }
}

PressSink noted_by_pads(Gamepads& g, PressSink sink) {
  return [&g, sink = std::move(sink)](const platform::KeyPress& p) {
    platform::note_other_press(g.line, p);
    sink(p);
  };
}

}  // namespace hosts::sdl
