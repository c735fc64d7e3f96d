#include "hosts/sdl/window_title.h"

#include <gtest/gtest.h>

#include <string>

#include "sdl_fixture.h"

namespace hosts::sdl {
namespace {

using WindowTitle = DummyVideo;

// A replay's title changes while F9's or F12's note shows: the note stays on
// the new title, and its end leaves the new title, not the one it covered.
TEST_F(WindowTitle, ANoteEndsOnTheTitleSetBeneathIt) {
  const auto now = std::chrono::steady_clock::now();
  TitleNote note;
  set_window_title(note, window, "Voldram - replay, turn 1 of 9");
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Voldram - replay, turn 1 of 9");
  show_title_note(note, window, "reduced flashing on", now);
  set_window_title(note, window, "Voldram - replay, turn 2 of 9");
  EXPECT_EQ(std::string(SDL_GetWindowTitle(window)),
            noted_title("Voldram - replay, turn 2 of 9", "reduced flashing on"));
  expire_title_note(note, window, now + title_note_length / 2);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(window)),
            noted_title("Voldram - replay, turn 2 of 9", "reduced flashing on"));
  expire_title_note(note, window, now + title_note_length);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Voldram - replay, turn 2 of 9");
  set_window_title(note, window, "Voldram - replay, turn 3 of 9");
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Voldram - replay, turn 3 of 9");
}

}  // namespace
}  // namespace hosts::sdl
