// voldram: the game in a window.

#include <cstdio>
#include <string_view>
#include <vector>

#include "main.h"
#include "platform/host/sdl/options.h"
#include "platform/host/sdl/recording.h"
#include "platform/host/sdl/window.h"

int main(int argc, char** argv) {
  using namespace platform::sdl;
  // Skips the program's own name, so the parser sees only what the user typed.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedOptions parsed = parse_options(args);
  if (parsed.outcome == OptionsOutcome::error) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  // Whatever is neither an error nor play prints the usage text to standard output and counts as
  // success.
  if (parsed.outcome != OptionsOutcome::play) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  // Done ahead of the window, so a bad file ends the program with status 1 and only the line
  // already on standard error.
  auto recording = open_recording(parsed.options.record, parsed.options.replay);
  if (!recording) return 1;
  run_window_host(run_program, {}, std::move(*recording));
}
