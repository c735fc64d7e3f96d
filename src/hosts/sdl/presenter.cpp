#include "hosts/sdl/presenter.h"

#include <algorithm>
#include <cstring>

namespace hosts::sdl {

// The platform's records and services, which this host serves.
using namespace platform;

namespace {

// 320 pixels across and 200 × 1.2 = 240 down.
constexpr int aspect_w = 4;
constexpr int aspect_h = 3;
constexpr Size largest_window{1280, 960};
constexpr Size smallest_window{640, 480};

int ceil_div(int a, int b) { return (a + b - 1) / b; }

}  // namespace

Size default_window_size(Size usable) {
  int k = std::min(
      {largest_window.width / aspect_w, usable.width / aspect_w, usable.height / aspect_h});
  k = std::max(k, smallest_window.width / aspect_w);
  return Size{aspect_w * k, aspect_h * k};
}

SDL_Rect letterbox(Size output) {
  int w = output.width;
  int h = output.width * aspect_h / aspect_w;
  if (h > output.height) {
    h = output.height;
    w = output.height * aspect_w / aspect_h;
  }
  return SDL_Rect{(output.width - w) / 2, (output.height - h) / 2, w, h};
}

std::uint32_t argb_of_entry(const Palette& palette, int index) {
  std::uint32_t argb = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t v = load_byte(palette.components[3 * index + c]) & 63u;
    argb |= ((v << 2) | (v >> 4)) << (16 - 8 * c);
  }
  return argb;
}

bool create_presenter(Presenter& p, SDL_Renderer* renderer) {
  p.renderer = renderer;
  p.screen = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               screen_width, screen_height);
  if (!p.screen) return false;
  SDL_SetTextureScaleMode(p.screen, SDL_ScaleModeNearest);
  SDL_RendererInfo info{};
  p.targets =
      SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  p.have_frame = false;
  return true;
}

void destroy_presenter(Presenter& p) {
  if (p.scaled) SDL_DestroyTexture(p.scaled);
  if (p.screen) SDL_DestroyTexture(p.screen);
  p.scaled = nullptr;
  p.screen = nullptr;
}

bool refresh_frame(Presenter& p, const Display& display) {
  std::array<std::uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) colours[i] = argb_of_entry(display.palette, i);
  bool changed = !p.have_frame;
  const auto& bytes = display.framebuffer.bytes;
  for (std::uint32_t i = 0; i < visible_bytes; ++i) {
    const std::uint32_t argb = colours[load_byte(bytes[i])];
    changed |= argb != p.pixels[i];
    p.pixels[i] = argb;
  }
  if (!changed) return false;
  p.have_frame = true;
  SDL_UpdateTexture(p.screen, nullptr, p.pixels.data(), screen_width * 4);
  return true;
}

void draw_frame(Presenter& p) {
  Size out;
  SDL_GetRendererOutputSize(p.renderer, &out.width, &out.height);
  const SDL_Rect place = letterbox(out);
  SDL_Texture* source = p.screen;
  if (p.targets) {
    // Whole multiples of each pixel at least as large as its place, so that
    // the smooth scaling only ever shrinks and the edges stay crisp.
    const Size want{screen_width * std::max(1, ceil_div(place.w, screen_width)),
                    screen_height * std::max(1, ceil_div(place.h, screen_height))};
    if (!(want == p.scaled_size) || !p.scaled) {
      if (p.scaled) SDL_DestroyTexture(p.scaled);
      p.scaled = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   want.width, want.height);
      p.scaled_size = p.scaled ? want : Size{};
      if (p.scaled) SDL_SetTextureScaleMode(p.scaled, SDL_ScaleModeLinear);
    }
    if (p.scaled && SDL_SetRenderTarget(p.renderer, p.scaled) == 0) {
      SDL_RenderCopy(p.renderer, p.screen, nullptr, nullptr);
      SDL_SetRenderTarget(p.renderer, nullptr);
      source = p.scaled;
    }
  }
  SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
  SDL_RenderClear(p.renderer);
  SDL_RenderCopy(p.renderer, source, nullptr, &place);
}

}  // namespace hosts::sdl
