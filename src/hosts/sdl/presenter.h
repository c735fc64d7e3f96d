#pragma once
// Shows the 320×200 screen through its palette on an SDL renderer: at 4:3
// (each pixel 1.2 times as tall as wide), letterboxed in black, kept sharp by
// an integer prescale before the smooth scaling to the output.

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/display.h"

namespace hosts::sdl {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The largest 4:3 window up to 1280×960 that fits the usable desktop area,
// and never smaller than 640×480.
Size default_window_size(Size usable);

// The picture's place in an output of this size: the largest centred 4:3
// rectangle.
SDL_Rect letterbox(Size output);

// The 6-bit palette entries as 0xAARRGGBB.
std::uint32_t argb_of_entry(const platform::Palette& palette, int index);

struct Presenter {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen = nullptr;  // 320×200, streaming
  SDL_Texture* scaled = nullptr;  // the integer prescale, a render target
  Size scaled_size{};
  bool targets = false;  // the renderer can draw into textures
  std::array<std::uint32_t, 64000> pixels{};
  bool have_frame = false;
};

// Makes the textures; false with SDL's reason in SDL_GetError().
bool create_presenter(Presenter& p, SDL_Renderer* renderer);
void destroy_presenter(Presenter& p);

// Reads the screen through its palette (the game may be writing it as this
// runs) and uploads it; false when not a pixel has changed since last time.
bool refresh_frame(Presenter& p, const platform::Display& display);

// Draws the last frame into the renderer's whole output; the caller presents.
void draw_frame(Presenter& p);

}  // namespace hosts::sdl
