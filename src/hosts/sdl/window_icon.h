#pragma once
// The window's icon: the game's icon drawing, made into a source file at
// build time (voldram-icon), so the game needs no image library to show it.

#include <array>
#include <cstdint>

struct SDL_Window;

namespace hosts::sdl {

constexpr int kWindowIconSize = 64;
constexpr std::size_t kWindowIconBytes = std::size_t{kWindowIconSize} * kWindowIconSize * 4;

// Red, green, blue and alpha bytes, top row first.
extern const std::array<std::uint8_t, kWindowIconBytes> kWindowIcon;

// Gives the window its icon; a window manager that takes none just keeps its own.
void set_window_icon(SDL_Window* window);

}  // namespace hosts::sdl
