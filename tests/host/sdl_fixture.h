#pragma once
// SDL on its dummy video driver: a hidden window and a software renderer.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

struct DummyVideo : ::testing::Test {
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // The output's pixel as 0xRRGGBB.
  Uint32 read_pixel(int x, int y) {
    Uint32 argb = 0;
    const SDL_Rect at{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_ARGB8888, &argb, 4), 0) << SDL_GetError();
    return argb & 0xFFFFFF;
  }

  static constexpr int width = 800;
  static constexpr int height = 480;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};
