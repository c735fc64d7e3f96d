#include "hosts/sdl/own_box.h"

#include <algorithm>
#include <string>

#include "hosts/sdl/system.h"
#include "hosts/sdl/text_font.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/window_icon.h"

namespace hosts::sdl {

namespace {

constexpr int padding = 16;          // pixels, around the text and the button
constexpr int narrowest = 400;       // pixels: a short line still gets a box of some width
constexpr Size frame_room{64, 96};   // the window manager's frame and a little air
constexpr Size button_size{96, 32};  // pixels
constexpr std::string_view ok_label = "OK";
constexpr std::string_view more_label = "more: Down, Page Down";
constexpr Uint32 box_poll_ms = 10;

}  // namespace

BoxLayout box_layout(Size usable, std::string_view text) {
  BoxLayout b;
  // The game's 8×8 font, where the build has no other, at twice its size.
  b.scale = std::max(1, 16 / text_font_height());
  const int cell = text_font_columns * b.scale;
  b.line_height = (text_font_height() + 2) * b.scale;
  const Size room{std::min(usable.width, box_screen.width) - frame_room.width,
                  std::min(usable.height, box_screen.height) - frame_room.height};
  const int columns = std::max(1, (room.width - 2 * padding) / cell);
  b.lines = broken_text(shown_text(text), columns);
  while (b.lines.size() > 1 && b.lines.back().empty()) b.lines.pop_back();
  std::size_t longest = 0;
  for (const std::u32string& line : b.lines) longest = std::max(longest, line.size());
  const int below = padding + button_size.height + padding;  // the button's row
  const int most = std::max(1, (room.height - padding - below) / b.line_height);
  b.shown_lines = std::min(most, static_cast<int>(b.lines.size()));
  b.window.width = std::clamp(static_cast<int>(longest) * cell + 2 * padding, narrowest,
                              std::max(narrowest, room.width));
  b.window.height = padding + b.shown_lines * b.line_height + below;
  b.text = SDL_Point{padding, padding};
  b.button = SDL_Rect{b.window.width - padding - button_size.width,
                      b.window.height - padding - button_size.height, button_size.width,
                      button_size.height};
  return b;
}

namespace {

struct Box {
  BoxLayout layout;
  int first = 0;  // the first line shown
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<std::uint32_t> pixels;
};

// `line` at `scale`: each dot of the font `scale` pixels square.
void draw_line(Box& box, int x, int y, std::u32string_view line, std::uint32_t ink) {
  const BoxLayout& b = box.layout;
  const int w = static_cast<int>(line.size()) * text_font_columns;
  const int h = text_font_height();
  if (w == 0) return;
  std::vector<std::uint32_t> dots(static_cast<std::size_t>(w) * h, 0);
  draw_text_line(dots, w, w, h, 0, 0, line, 1);
  for (int dy = 0; dy < h * b.scale; ++dy) {
    const int py = y + dy;
    if (py < 0 || py >= b.window.height) continue;
    for (int dx = 0; dx < w * b.scale; ++dx) {
      const int px = x + dx;
      if (px < 0 || px >= b.window.width) continue;
      if (dots[static_cast<std::size_t>(dy / b.scale) * w + dx / b.scale] != 0) {
        box.pixels[static_cast<std::size_t>(py) * b.window.width + px] = 0xFF000000u | ink;
      }
    }
  }
}

void draw_box(Box& box) {
  const BoxLayout& b = box.layout;
  std::fill(box.pixels.begin(), box.pixels.end(), 0xFF000000u | box_paper);
  for (int i = 0; i < b.shown_lines; ++i) {
    const std::size_t at = static_cast<std::size_t>(box.first) + static_cast<std::size_t>(i);
    if (at >= b.lines.size()) break;
    draw_line(box, b.text.x, b.text.y + i * b.line_height, b.lines[at], box_ink);
  }
  for (int y = b.button.y; y < b.button.y + b.button.h; ++y) {
    for (int x = b.button.x; x < b.button.x + b.button.w; ++x) {
      box.pixels[static_cast<std::size_t>(y) * b.window.width + x] = 0xFF000000u | box_button;
    }
  }
  const std::u32string ok = shown_text(ok_label);
  const int label_w = static_cast<int>(ok.size()) * text_font_columns * b.scale;
  draw_line(box, b.button.x + (b.button.w - label_w) / 2,
            b.button.y + (b.button.h - text_font_height() * b.scale) / 2, ok, box_button_ink);
  if (static_cast<int>(b.lines.size()) > b.shown_lines) {
    draw_line(box, padding, b.button.y + (b.button.h - text_font_height() * b.scale) / 2,
              shown_text(more_label), box_ink);
  }
  SDL_UpdateTexture(box.texture, nullptr, box.pixels.data(), b.window.width * 4);
  SDL_RenderClear(box.renderer);
  SDL_RenderCopy(box.renderer, box.texture, nullptr, nullptr);
  SDL_RenderPresent(box.renderer);
}

void scroll(Box& box, int lines) {
  const int last = std::max(0, static_cast<int>(box.layout.lines.size()) - box.layout.shown_lines);
  box.first = std::clamp(box.first + lines, 0, last);
}

// True once the player has closed the box; `keep` gathers the events that
// the game's window's loop is waiting for (its window's, the game thread's
// requests, the end), which come again after the box. The keys and the
// mouse meant for the game's window meanwhile are dropped.
bool box_event(Box& box, const SDL_Event& e, std::vector<SDL_Event>& keep) {
  const Uint32 id = SDL_GetWindowID(box.window);
  const int page = std::max(1, box.layout.shown_lines - 1);
  switch (e.type) {
    case SDL_QUIT: keep.push_back(e); return true;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != id) {
        keep.push_back(e);
        return false;
      }
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
      draw_box(box);
      return false;
    case SDL_KEYDOWN:
      if (e.key.windowID != id) return false;  // a key for the game's window is dropped
      switch (e.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_ESCAPE:
        case SDLK_SPACE: return true;
        case SDLK_DOWN: scroll(box, 1); break;
        case SDLK_UP: scroll(box, -1); break;
        case SDLK_PAGEDOWN: scroll(box, page); break;
        case SDLK_PAGEUP: scroll(box, -page); break;
        case SDLK_HOME: scroll(box, -static_cast<int>(box.layout.lines.size())); break;
        case SDLK_END: scroll(box, static_cast<int>(box.layout.lines.size())); break;
        default: return false;
      }
      draw_box(box);
      return false;
    case SDL_MOUSEWHEEL:
      if (e.wheel.windowID != id) return false;
      scroll(box, -3 * e.wheel.y);
      draw_box(box);
      return false;
    case SDL_MOUSEBUTTONUP: {
      if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) return false;
      const SDL_Point at{e.button.x, e.button.y};
      return SDL_PointInRect(&at, &box.layout.button) == SDL_TRUE;
    }
    default:
      // The game thread's requests to the game's window.
      if (e.type >= SDL_USEREVENT) keep.push_back(e);
      return false;
  }
}

void close_box(Box& box) {
  if (box.texture) SDL_DestroyTexture(box.texture);
  if (box.renderer) SDL_DestroyRenderer(box.renderer);
  if (box.window) SDL_DestroyWindow(box.window);
}

bool run_box(std::string_view title, std::string_view text, std::vector<SDL_Event>& keep) {
  // A driver that shows nothing would leave a box no one can close.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver != nullptr ? driver : "";
  if (name.empty() || name == "offscreen" || name == "dummy") return false;
  SDL_Rect usable{0, 0, box_screen.width, box_screen.height};
  SDL_GetDisplayUsableBounds(0, &usable);
  Box box;
  box.layout = box_layout(Size{usable.w, usable.h}, text);
  const BoxLayout& b = box.layout;
  const std::string shown_title(title);
  box.window = SDL_CreateWindow(shown_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                b.window.width, b.window.height, SDL_WINDOW_HIDDEN);
  if (box.window) box.renderer = SDL_CreateRenderer(box.window, -1, SDL_RENDERER_SOFTWARE);
  if (box.renderer) {
    box.texture = SDL_CreateTexture(box.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STATIC, b.window.width, b.window.height);
  }
  if (!box.texture) {
    close_box(box);
    return false;
  }
  set_window_icon(box.window);
  box.pixels.resize(static_cast<std::size_t>(b.window.width) * b.window.height);
  SDL_ShowWindow(box.window);
  SDL_RaiseWindow(box.window);
  draw_box(box);
  // Polled, not waited for: SDL's X11 wait has another thread's event wake
  // it by a message sent to a window, which may be this one as it is
  // destroyed, and the X error that follows ends the process.
  SDL_Event e;
  bool closed = false;
  while (!closed) {
    if (SDL_PollEvent(&e) == 0) {
      SDL_Delay(box_poll_ms);
      continue;
    }
    closed = box_event(box, e, keep);
  }
  close_box(box);
  return true;
}

}  // namespace

bool show_own_box(std::string_view title, std::string_view text) {
  const bool started_here = SDL_WasInit(SDL_INIT_VIDEO) == 0;
  if (started_here) {
    set_window_class();
    // The Wayland library complains on standard error when it finds no session.
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Left started: the game's window may follow, and the process ends
    // soon either way (SDL shut down here would leave the system's
    // libraries' memory unreachable, which the leak checker counts).
  }
  std::vector<SDL_Event> keep;
  const bool shown = run_box(title, text, keep);
  // For the game's window's own loop, when there is one.
  if (!started_here) {
    for (SDL_Event& k : keep) SDL_PushEvent(&k);
  }
  return shown;
}

}  // namespace hosts::sdl
