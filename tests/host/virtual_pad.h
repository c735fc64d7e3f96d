#pragma once
// SDL's virtual joysticks as the tests' gamepads: a controller that SDL
// lays out as a game controller, or a joystick of no known layout with
// buttons and a hat. Each is driven through a handle of its own.

#include <SDL.h>

#include <string>
#include <string_view>

struct VirtualPad {
  int device = -1;  // device index while attached
  SDL_Joystick* handle = nullptr;
  bool controller = false;
};

// Attaches a pad; SDL tells of it with its next events.
inline VirtualPad attach_virtual_pad(bool controller) {
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  if (controller) {
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.button_mask = (1u << d.nbuttons) - 1;
    d.axis_mask = (1u << d.naxes) - 1;
    d.name = "Voldram test controller";
  } else {
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    d.nbuttons = 10;
    d.nhats = 1;
    d.name = "Voldram test joystick";
  }
  VirtualPad pad;
  pad.controller = controller;
  pad.device = SDL_JoystickAttachVirtualEx(&d);
  if (pad.device >= 0) pad.handle = SDL_JoystickOpen(pad.device);
  return pad;
}

inline void detach_virtual_pad(VirtualPad& pad) {
  if (pad.handle == nullptr) return;
  // The device's index now, which earlier detaches may have moved.
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad.handle);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickClose(pad.handle);
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
  pad = VirtualPad{};
}

// A controller's buttons by SDL's names (SDL_GameControllerGetButtonFromString:
// "a", "back", "start", "dpdown"...), the plain joystick's by number.
inline bool set_virtual_button(VirtualPad& pad, std::string_view name, bool down) {
  int button = -1;
  if (pad.controller) {
    button = SDL_GameControllerGetButtonFromString(std::string(name).c_str());
  } else if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos) {
    button = std::stoi(std::string(name));
  }
  if (button < 0) return false;
  return SDL_JoystickSetVirtualButton(pad.handle, button, down ? 1 : 0) == 0;
}

inline bool set_virtual_hat(VirtualPad& pad, Uint8 value) {
  return SDL_JoystickSetVirtualHat(pad.handle, 0, value) == 0;
}

inline bool set_virtual_stick(VirtualPad& pad, Sint16 y) {
  return SDL_JoystickSetVirtualAxis(pad.handle, SDL_CONTROLLER_AXIS_LEFTY, y) == 0;
}
