// The host's shared values between the window's thread and the game's: key
// presses, the clock and the screen. Built with ThreadSanitizer these show
// any race.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "hosts/sdl/key_map.h"
#include "hosts/sdl/presenter.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/machine.h"
#include "platform/timing.h"
#include "sdl_fixture.h"

using namespace platform;
using namespace hosts::sdl;
using namespace std::chrono_literals;

namespace {

// A host with no window: no requests go anywhere and no sound is made.
struct WindowlessHost {
  WindowlessHost() : host(gate, beeper), machine(std::make_unique<Machine>(host)) {
    host.bind(machine->keyboard);
  }
  SdlGate gate;
  Beeper beeper;
  SdlHost host;
  std::unique_ptr<Machine> machine;
};

}  // namespace

TEST(HostClock, TicksComeAt1193182Over65536ASecond) {
  const std::pair<std::chrono::nanoseconds, std::uint64_t> cases[] = {
      {0ns, 0},   {54'925'401ns, 0}, {54'925'402ns, 1}, {1s, 18},
      {10s, 182}, {3600s, 65543},    {86400s, 1573042},
  };
  for (const auto& [elapsed, ticks] : cases) EXPECT_EQ(ticks_in(elapsed), ticks) << elapsed.count();
  for (const std::uint64_t t : {1ull, 18ull, 1000ull, 1573042ull, 1ull << 30}) {
    EXPECT_EQ(ticks_in(start_of_tick(t)), t);
    EXPECT_EQ(ticks_in(start_of_tick(t) - 1ns), t - 1);
  }
}

TEST(HostClock, TimeOfDayStepsInWholeTicks) {
  // 12:00:00.50 reads as the start of the tick it falls in.
  const std::uint32_t noon = centiseconds_at(12h + 500ms);
  EXPECT_LE(noon, 4'320'050u);
  EXPECT_GT(noon, 4'320'050u - 6);
  // Successive readings hold, then jump by one tick: 5 or 6 hundredths.
  std::uint32_t last = centiseconds_at(0ns);
  EXPECT_EQ(last, 0u);
  int steps = 0;
  for (auto t = 0ns; t < 2s; t += 1ms) {
    const std::uint32_t now = centiseconds_at(t);
    if (now == last) continue;
    EXPECT_TRUE(now - last == 5 || now - last == 6) << t.count() << ": " << last << " to " << now;
    last = now;
    ++steps;
  }
  EXPECT_EQ(steps, 36);
  EXPECT_LT(centiseconds_at(24h - 1ns), 8'640'000u);
}

TEST(HostClock, WaitsRunToTheirTicks) {
  WindowlessHost h;
  Host& host = h.host;
  const auto begun = std::chrono::steady_clock::now();
  const std::uint64_t start = host.ticks();
  host.wait_tick();
  EXPECT_GE(host.ticks(), start + 1);
  const std::uint64_t deadline = host.ticks() + 3;
  host.wait_event(press_count(h.machine->keyboard), deadline);
  EXPECT_GE(host.ticks(), deadline);
  // A one-second wait lasts 18 ticks, counted from the host's phase.
  const std::uint64_t before = host.ticks();
  wait_for_key(*h.machine, 1);
  EXPECT_GE(host.ticks(), before + 18);
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 17 * 54ms);
  const std::uint32_t day = host.centiseconds_of_day();
  EXPECT_LT(day, 8'640'000u);
}

// Keys typed on the window's thread reach the game's waits and its queue,
// in order, each press once.
TEST(HostThreads, KeysArriveAtTheGamesWaits) {
  WindowlessHost h;
  Keyboard& keyboard = h.machine->keyboard;
  constexpr int count = 40;
  std::atomic<int> read{0};
  std::thread typist([&] {
    KeyInput input;
    const PressSink sink = into(keyboard);
    for (int i = 0; i < count; ++i) {
      const char c = static_cast<char>('a' + i % 26);
      const char text[2] = {c, 0};
      on_key_down(input, sink, SDLK_a + i % 26, SDL_SCANCODE_UNKNOWN, 0);
      on_text_input(input, sink, text);
      on_events_done(input, sink);
      if (i % 10 == 9) {
        // A modifier alone: a press with nothing queued.
        on_key_down(input, sink, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
        on_events_done(input, sink);
      }
      // Never more than the queue holds.
      while (i + 1 - read.load() >= key_queue_capacity) std::this_thread::yield();
    }
  });
  for (int i = 0; i < count; ++i) {
    std::optional<Key> key;
    for (;;) {
      const std::uint32_t seen = press_count(keyboard);
      key = pop_key(keyboard);
      if (key) break;
      h.host.wait_event(seen, std::nullopt);
    }
    EXPECT_EQ(key->character, 'a' + i % 26) << i;
    read.store(i + 1);
  }
  typist.join();
  EXPECT_EQ(press_count(keyboard), static_cast<std::uint32_t>(count + count / 10));
  EXPECT_FALSE(pop_key(keyboard));
}

TEST(HostThreads, APressEndsAWaitForKey) {
  WindowlessHost h;
  Keyboard& keyboard = h.machine->keyboard;
  std::atomic<bool> waited{false};
  std::thread presser([&] {
    KeyInput input;
    const PressSink sink = into(keyboard);
    // Shift, now and then, until the game has been through its waits.
    while (!waited.load()) {
      on_key_down(input, sink, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
      on_events_done(input, sink);
      std::this_thread::sleep_for(1ms);
    }
  });
  wait_for_key(*h.machine, 0);
  wait_for_key(*h.machine, 0);
  waited.store(true);
  presser.join();
  EXPECT_FALSE(pop_key(keyboard));
}

using PresentWhileWriting = DummyVideo;

// The window's thread shows the screen while the game writes pixels and
// palette entries.
TEST_F(PresentWhileWriting, TheLastWritesShow) {
  WindowlessHost h;
  Machine& m = *h.machine;
  m.display.palette = default_palette;
  std::atomic<bool> done{false};
  std::thread game([&] {
    for (int round = 0; round < 200; ++round) {
      for (std::uint32_t i = 0; i < visible_bytes; i += 7) {
        poke_pixel(m.display.framebuffer, static_cast<std::uint16_t>(i),
                   static_cast<std::uint8_t>(round));
      }
      palette_set_write_index(m, static_cast<std::uint8_t>(round));
      palette_write_component(m, static_cast<std::uint8_t>(round));
    }
    for (std::uint32_t i = 0; i < visible_bytes; ++i)
      poke_pixel(m.display.framebuffer, static_cast<std::uint16_t>(i), 1);
    palette_set_write_index(m, 1);
    for (const std::uint8_t v : {63, 0, 63}) palette_write_component(m, v);
    done.store(true);
  });
  Presenter p;
  ASSERT_TRUE(create_presenter(p, renderer));
  int frames = 0;
  while (!done.load() || frames == 0) {
    refresh_frame(p, m.display);
    draw_frame(p);
    SDL_RenderPresent(renderer);
    ++frames;
  }
  game.join();
  refresh_frame(p, m.display);
  draw_frame(p);
  EXPECT_EQ(read_pixel(width / 2, height / 2), 0xFF00FFu);
  destroy_presenter(p);
}
