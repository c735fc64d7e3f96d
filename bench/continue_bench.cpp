// continue_bench: a whole campaign's kept recording, cut at its last wait,
// played back by the keeper as `voldram --continue` does, until the player
// has the controls. Prints the seconds it takes (best of a few runs) against
// the goal of half a second, and the headless runner's replay of the same
// recording for scale.
//   continue_bench PICTURES RECORDING

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/headless/script_host.h"
#include "main.h"
#include "platform/machine.h"
#include "recording/keeper.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace recording;

struct HandedOver {};

// A host with no display whose first real wait is the hand-over: the window
// host's game thread, less its frames.
class Quiet final : public platform::Host {
 public:
  void open_display(const platform::Display&) override {}
  void close_display() override {}
  std::uint64_t ticks() override { return 0; }
  std::uint32_t centiseconds_of_day() override { return 0; }
  void wait_event(std::uint32_t, std::optional<std::uint64_t>) override { throw HandedOver{}; }
  void wait_tick() override {}
  void beep() override {}
  void pause(std::chrono::microseconds) override {}
  [[noreturn]] void exit_process(int) override { throw HandedOver{}; }
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double go_on(const std::deque<ScriptEvent>& events) {
  Quiet quiet;
  KeptGame keeper(quiet, nullptr, "bench");
  GoingOn game;
  game.events = events;
  keeper.go_on(std::move(game));
  platform::Machine machine(keeper);
  keeper.bind(machine);
  const auto start = Clock::now();
  try {
    run_program(machine);
  } catch (const HandedOver&) {
  }
  return seconds_since(start);
}

double replayed(const std::deque<ScriptEvent>& events) {
  hosts::headless::ScriptHost host(events, {});
  platform::Machine machine(host);
  host.bind(machine);
  const auto start = Clock::now();
  try {
    run_program(machine);
  } catch (const hosts::headless::ProgramExit&) {
  }
  return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: continue_bench PICTURES RECORDING\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string whole = text.str();
  // Cut at the last wait: the kept file of a game killed at its last screen.
  whole = whole.substr(0, whole.find('\n', whole.rfind("\nscreen ") + 1) + 1);
  ScriptError error;
  const auto events = parse_recording(whole, error);
  if (!events) {
    std::fprintf(stderr, "continue_bench: %s\n", error_text(error).c_str());
    return 1;
  }
  std::filesystem::current_path(argv[1]);
  double best = 1e9;
  double runner = 1e9;
  for (int i = 0; i < 5; ++i) {
    best = std::min(best, go_on(*events));
    runner = std::min(runner, replayed(*events));
  }
  std::printf("continue to the last wait: %.3f s (goal 0.5 s: %.2f of it)\n", best, best / 0.5);
  std::printf("the headless runner's replay of it: %.3f s (continue / runner: %.2f)\n", runner,
              best / runner);
  return best <= 0.5 ? 0 : 1;
}
