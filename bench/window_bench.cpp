// window_bench: the window host at a waiting screen. Reports the CPU time the
// whole process uses per second while the game waits for a key, and the time
// from a key press to the changed screen being presented.
// Run it under tools/bench-window.sh, which gives it a virtual X display.

#include <sys/resource.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "hosts/sdl/presenter.h"
#include "hosts/sdl/window.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/timing.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace platform;

constexpr int idle_seconds = 5;
constexpr int presses = 60;

// The screen alternates between two colours, one key press each.
void waiting_screens(Machine& m) {
  set_graphics_mode(m);
  std::uint8_t colour = 1;
  for (;;) {
    for (std::uint32_t i = 0; i < visible_bytes; ++i)
      poke_pixel(m.display.framebuffer, static_cast<std::uint16_t>(i), colour);
    wait_for_key(m, 0);
    colour = colour == 1 ? 2 : 1;
  }
}

struct Seen {
  std::mutex lock;
  std::condition_variable changed;
  int frames = 0;
  std::uint32_t centre = 0;
  Clock::time_point at;
  Clock::time_point read_at;  // the last changed frame read from the screen, not yet presented
};

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void press_a() {
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.state = SDL_PRESSED;
  down.key.keysym.sym = SDLK_a;
  down.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.text[0] = 'a';
  SDL_PushEvent(&down);
  SDL_PushEvent(&text);
}

void drive(Seen& seen) {
  std::unique_lock held(seen.lock);
  seen.changed.wait(held, [&] { return seen.frames > 0; });
  held.unlock();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // let the window settle

  const double cpu_before = cpu_seconds();
  const auto wall_before = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
  const double cpu = cpu_seconds() - cpu_before;
  const double wall = std::chrono::duration<double>(Clock::now() - wall_before).count();

  std::vector<double> latencies;
  std::vector<double> reads;
  for (int i = 0; i < presses; ++i) {
    held.lock();
    const std::uint32_t before = seen.centre;
    held.unlock();
    const auto pressed = Clock::now();
    press_a();
    held.lock();
    seen.changed.wait(held, [&] { return seen.centre != before; });
    latencies.push_back(std::chrono::duration<double, std::milli>(seen.at - pressed).count());
    reads.push_back(std::chrono::duration<double, std::milli>(seen.read_at - pressed).count());
    held.unlock();
    // Presses come at a typist's pace, not in step with the display.
    std::this_thread::sleep_for(std::chrono::milliseconds(37 + 11 * (i % 5)));
  }
  std::sort(latencies.begin(), latencies.end());
  std::sort(reads.begin(), reads.end());
  double sum = 0;
  for (const double l : latencies) sum += l;
  std::printf("waiting screen: %.1f ms CPU per second (%.2f%% of one core) over %.1f s\n",
              1000 * cpu / wall, 100 * cpu / wall, wall);
  std::printf(
      "key press to changed screen presented, %d presses: median %.1f ms, mean %.1f ms, "
      "90th %.1f ms, worst %.1f ms\n",
      presses, latencies[latencies.size() / 2], sum / latencies.size(),
      latencies[latencies.size() * 9 / 10], latencies.back());
  std::printf(
      "of which key press to the changed screen read for drawing: median %.1f ms, worst %.1f ms\n",
      reads[reads.size() / 2], reads.back());
  std::fflush(stdout);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace

int main() {
  Seen seen;
  hosts::sdl::WindowHooks hooks;
  hooks.changed = [&seen](const hosts::sdl::Presenter&) {
    const std::lock_guard guard(seen.lock);
    seen.read_at = Clock::now();
  };
  hooks.presented = [&seen](const hosts::sdl::Presenter& p) {
    const std::lock_guard guard(seen.lock);
    ++seen.frames;
    seen.centre = p.pixels[100 * screen_width + 160];
    seen.at = Clock::now();
    seen.changed.notify_all();
  };
  std::thread(drive, std::ref(seen)).detach();
  hosts::sdl::run_window_host(waiting_screens, hooks);
}
