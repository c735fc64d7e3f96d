#pragma once
// A message box the program draws itself, in a small window of its own with
// the window's font (text_font.h): it needs no dialog program and no fonts
// of the system's. Its text is broken to fit a 1024×600 screen (or a smaller
// one), the rest scrolled; OK, Enter, Escape and the window's close button
// close it.

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "hosts/sdl/presenter.h"

namespace hosts::sdl {

// The largest screen a box is laid out for, whatever the display's size:
// every box fits one this small, with the window manager's frame.
inline constexpr Size box_screen{1024, 600};

// The box's colours.
inline constexpr std::uint32_t box_paper = 0xF2F2F2;
inline constexpr std::uint32_t box_ink = 0x141414;
inline constexpr std::uint32_t box_button = 0x2A5DB0;
inline constexpr std::uint32_t box_button_ink = 0xFFFFFF;

struct BoxLayout {
  Size window;                        // the box's inside, without the window manager's frame
  int scale = 1;                      // each of the font's dots this many pixels square
  int line_height = 0;                // pixels from a line's top to the next's
  std::vector<std::u32string> lines;  // the whole text, broken
  int shown_lines = 0;                // as many as the box shows at once
  SDL_Point text{};                   // the first line's top left
  SDL_Rect button{};                  // OK
};

// The box for `text` on a usable screen area of `usable` (at most box_screen).
BoxLayout box_layout(Size usable, std::string_view text);

// Shows the box titled `title` and returns once the player has closed it;
// false when no box can be shown (no display, or SDL's dummy or offscreen
// driver, where no one could close it). Works before SDL is started, and
// while the game's window is open, on the thread of its events.
bool show_own_box(std::string_view title, std::string_view text);

}  // namespace hosts::sdl
