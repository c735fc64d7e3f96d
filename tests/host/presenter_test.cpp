#include "hosts/sdl/presenter.h"

#include <gtest/gtest.h>

#include <memory>

#include "sdl_fixture.h"

using namespace platform;
using namespace hosts::sdl;

TEST(WindowShape, DefaultSizeIsTheLargest4By3ThatFits) {
  const std::pair<Size, Size> cases[] = {
      {{1920, 1050}, {1280, 960}}, {{1280, 1024}, {1280, 960}}, {{1366, 728}, {968, 726}},
      {{800, 600}, {800, 600}},    {{1024, 500}, {664, 498}},   {{600, 400}, {640, 480}},
      {{0, 0}, {640, 480}},
  };
  for (const auto& [usable, expected] : cases) {
    EXPECT_EQ(default_window_size(usable), expected) << usable.width << "x" << usable.height;
  }
}

TEST(WindowShape, LetterboxIsTheLargestCentred4By3) {
  struct Case {
    Size output;
    SDL_Rect place;
  };
  const Case cases[] = {
      {{1280, 960}, {0, 0, 1280, 960}},   {{1000, 500}, {167, 0, 666, 500}},
      {{1280, 1024}, {0, 32, 1280, 960}}, {{2560, 1920}, {0, 0, 2560, 1920}},
      {{800, 1000}, {0, 200, 800, 600}},  {{1920, 1080}, {240, 0, 1440, 1080}},
  };
  for (const Case& k : cases) {
    const SDL_Rect r = letterbox(k.output);
    EXPECT_TRUE(r.x == k.place.x && r.y == k.place.y && r.w == k.place.w && r.h == k.place.h)
        << k.output.width << "x" << k.output.height << ": " << r.x << "," << r.y << " " << r.w
        << "x" << r.h;
  }
}

TEST(WindowShape, SixBitComponentsSpanTheWholeRange) {
  EXPECT_EQ(argb_of_entry(default_palette, 0), 0xFF000000u);
  EXPECT_EQ(argb_of_entry(default_palette, 1), 0xFF0000AAu);
  EXPECT_EQ(argb_of_entry(default_palette, 6), 0xFFAA5500u);
  EXPECT_EQ(argb_of_entry(default_palette, 15), 0xFFFFFFFFu);
  EXPECT_EQ(argb_of_entry(default_palette, 42), 0xFFFF7D00u);
}

namespace {

using PresenterSmoke = DummyVideo;

void fill(Display& d, int x0, int y0, int x1, int y1, std::uint8_t colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) store_byte(d.framebuffer.bytes[x + screen_width * y], colour);
  }
}

}  // namespace

// 800×480 holds the picture at 640×480 from x = 80: a screen pixel is 2
// output pixels wide and 2.4 tall.
TEST_F(PresenterSmoke, ShowsTheScreenThroughThePaletteAt4By3) {
  auto display = std::make_unique<Display>();
  display->palette = default_palette;
  fill(*display, 0, 0, 160, 200, 1);    // left half blue
  fill(*display, 160, 0, 320, 200, 4);  // right half red
  fill(*display, 0, 100, 40, 200, 15);  // bottom left corner white
  fill(*display, 300, 0, 320, 20, 42);  // top right corner orange

  Presenter p;
  ASSERT_TRUE(create_presenter(p, renderer)) << SDL_GetError();
  EXPECT_TRUE(refresh_frame(p, *display));
  draw_frame(p);
  EXPECT_EQ(read_pixel(40, 240), 0x000000u);   // the black bar on the left
  EXPECT_EQ(read_pixel(760, 240), 0x000000u);  // and on the right
  EXPECT_EQ(read_pixel(200, 100), 0x0000AAu);
  EXPECT_EQ(read_pixel(600, 300), 0xAA0000u);
  EXPECT_EQ(read_pixel(100, 400), 0xFFFFFFu);
  EXPECT_EQ(read_pixel(700, 10), 0xFF7D00u);
  EXPECT_EQ(read_pixel(81, 1), 0x0000AAu);  // the picture's corners reach the place's corners
  EXPECT_EQ(read_pixel(718, 478), 0xAA0000u);

  EXPECT_FALSE(refresh_frame(p, *display)) << "nothing changed";

  // A palette entry changes every pixel that shows it.
  store_byte(display->palette.components[3 * 4 + 1], 63);
  EXPECT_TRUE(refresh_frame(p, *display));
  draw_frame(p);
  EXPECT_EQ(read_pixel(600, 300), 0xAAFF00u);
  EXPECT_EQ(read_pixel(200, 100), 0x0000AAu);
  destroy_presenter(p);
}
