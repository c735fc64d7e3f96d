#include "hosts/sdl/gamepad.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "virtual_pad.h"

using namespace hosts::sdl;

namespace {

// SDL's joysticks on the dummy video driver, with no window to have the
// focus: the pads' events count all the same.
struct PadEvents : ::testing::Test {
  void SetUp() override {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    for (Gamepad& p : pads.pads) {
      if (p.controller != nullptr)
        SDL_GameControllerClose(p.controller);
      else if (p.joystick != nullptr)
        SDL_JoystickClose(p.joystick);
    }
    SDL_Quit();
  }

  // Every event SDL has now, through the pads; the presses sent, by name.
  std::string pump() {
    std::string sent;
    const PressSink sink = [&sent](const platform::KeyPress& p) {
      sent += (sent.empty() ? "" : " ") + platform::name_of_press(p);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) on_pad_event(pads, e, sink);
    return sent;
  }

  std::string button(VirtualPad& pad, std::string_view name, bool down) {
    EXPECT_TRUE(set_virtual_button(pad, name, down)) << name << ": " << SDL_GetError();
    return pump();
  }
  std::string click(VirtualPad& pad, std::string_view name) {
    std::string sent = button(pad, name, true);
    const std::string after = button(pad, name, false);
    return sent + (sent.empty() || after.empty() ? "" : " ") + after;
  }

  int open_pads() const {
    int n = 0;
    for (const Gamepad& p : pads.pads) n += p.id >= 0 ? 1 : 0;
    return n;
  }

  Gamepads pads;
};

}  // namespace

TEST_F(PadEvents, ControllersAndPlainJoysticksComeAndGoAndShareTheLine) {
  VirtualPad first = attach_virtual_pad(true);
  ASSERT_GE(first.device, 0) << SDL_GetError();
  EXPECT_EQ(pump(), "");
  EXPECT_EQ(open_pads(), 1);
  EXPECT_EQ(click(first, "a"), "Shift");
  EXPECT_EQ(click(first, "dpdown"), "Esc 1");
  ASSERT_TRUE(set_virtual_stick(first, 32767));
  EXPECT_EQ(pump(), "Esc 2");
  ASSERT_TRUE(set_virtual_stick(first, 0));
  EXPECT_EQ(pump(), "");

  // A second pad, of no known layout, attached meanwhile: its hat and its
  // first buttons, on the same line.
  VirtualPad second = attach_virtual_pad(false);
  ASSERT_GE(second.device, 0) << SDL_GetError();
  pump();
  EXPECT_EQ(open_pads(), 2);
  ASSERT_TRUE(set_virtual_hat(second, SDL_HAT_DOWN));
  EXPECT_EQ(pump(), "Esc 3");
  ASSERT_TRUE(set_virtual_hat(second, SDL_HAT_DOWN | SDL_HAT_RIGHT));
  EXPECT_EQ(pump(), "Shift");
  ASSERT_TRUE(set_virtual_hat(second, SDL_HAT_UP));
  EXPECT_EQ(pump(), "Esc 2");
  ASSERT_TRUE(set_virtual_hat(second, SDL_HAT_CENTERED));
  EXPECT_EQ(pump(), "");
  EXPECT_EQ(click(second, "1"), "Esc");
  EXPECT_EQ(click(second, "7"), "Shift");
  EXPECT_EQ(click(second, "0"), "Shift");

  // The first pad unplugged while it holds Start: nothing comes of it, and
  // the other pad goes on.
  EXPECT_EQ(click(first, "dpup"), "Esc 6");
  EXPECT_EQ(button(first, "start", true), "");
  detach_virtual_pad(first);
  EXPECT_EQ(pump(), "");
  EXPECT_EQ(open_pads(), 1);
  EXPECT_EQ(click(second, "0"), "Enter");

  // Plugged in again, it is a pad afresh; the break is its Back and Start.
  first = attach_virtual_pad(true);
  pump();
  EXPECT_EQ(open_pads(), 2);
  EXPECT_EQ(button(first, "back", true), "");
  EXPECT_EQ(button(first, "start", true), "Ctrl+C");
  EXPECT_EQ(button(first, "back", false) + button(first, "start", false), "");
  detach_virtual_pad(second);
  detach_virtual_pad(first);
  pump();
  EXPECT_EQ(open_pads(), 0);
}

// The keyboard's presses pass on unchanged, and tell the pads the line
// holds what they cannot know.
TEST_F(PadEvents, KeyboardPressesPassThroughAndAreNoted) {
  std::string sent;
  const PressSink sink = noted_by_pads(
      pads, [&sent](const platform::KeyPress& p) { sent += platform::name_of_press(p); });
  sink(*platform::press_from_name("4"));
  EXPECT_EQ(sent, "4");
  EXPECT_EQ(pads.line.known, platform::LineKnown::unknown);
  VirtualPad pad = attach_virtual_pad(true);
  pump();
  EXPECT_EQ(click(pad, "a"), "Enter");
  detach_virtual_pad(pad);
  pump();
}
