// Each drawn scene's drawing time with its pauses taken out. Besides the
// time per scene it shows `paced_s`, the sum of the real-time pauses the
// scene takes in the window, and `paced/drawing`, how many times longer
// those pauses are than the drawing itself.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

#include "game/effects.h"
#include "platform/draw.h"
#include "platform/machine.h"

namespace {

using namespace platform;
using namespace game;

// No real time: pauses are only added up, limited waits run out at once.
class BenchHost final : public Host {
 public:
  void open_display(const Display&) override {}
  void close_display() override {}
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override { return 0; }
  void wait_event(std::uint32_t, std::optional<std::uint64_t> deadline) override {
    if (deadline && *deadline > clock_) clock_ = *deadline;
  }
  void wait_tick() override { ++clock_; }
  void beep() override {}
  void pause(std::chrono::microseconds length) override { paced += length; }
  [[noreturn]] void exit_process(int) override { std::abort(); }

  std::chrono::microseconds paced{0};

 private:
  std::uint64_t clock_ = 0;
};

using Scene = void (*)(Machine&, EffectCounters&);

void run_scene(benchmark::State& state, Scene scene, EffectCounters start) {
  BenchHost host;
  auto m = std::make_unique<Machine>(host);
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    EffectCounters fx = start;  // the same drawing every time
    scene(*m, fx);
    benchmark::DoNotOptimize(m->display.framebuffer.bytes.data());
  }
  const std::chrono::duration<double> drawing = std::chrono::steady_clock::now() - started;
  const auto runs = static_cast<double>(state.iterations());
  const double paced_seconds = std::chrono::duration<double>(host.paced).count() / runs;
  state.counters["paced_s"] = paced_seconds;
  state.counters["paced/drawing"] = paced_seconds / (drawing.count() / runs);
}

const EffectCounters at_start{};
const EffectCounters after_combo{3000, 150, 1000, 8};

void full_screen_fill(benchmark::State& state) {
  BenchHost host;
  auto m = std::make_unique<Machine>(host);
  std::int16_t c = 0;
  for (auto _ : state) {
    fill_box(*m, 0, 0, 320, 200, c++);
    benchmark::DoNotOptimize(m->display.framebuffer.bytes.data());
  }
}

}  // namespace

BENCHMARK(full_screen_fill)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(run_scene, tank_attack, effect_tank_attack, at_start)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_scene, cannon_attack, effect_cannon_attack, at_start)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_scene, tank_special, effect_tank_special, at_start)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_scene, cannon_special, effect_cannon_special, at_start)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_scene, cannon_special_after_combo, effect_cannon_special, after_combo)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_scene, combo_trail_on_screen, effect_combo, at_start)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_scene, combo_trail_off_screen, effect_combo, EffectCounters{785, 0, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_scene, enemy_attack, effect_enemy_attack, at_start)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_scene, enemy_special, effect_enemy_special, at_start)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
