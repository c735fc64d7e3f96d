// voldram: the game in a window.

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "hosts/sdl/options.h"
#include "hosts/sdl/picture_folder.h"
#include "hosts/sdl/recording_files.h"
#include "hosts/sdl/system.h"
#include "hosts/sdl/window.h"
#include "main.h"
#include "platform/machine.h"

namespace {

using namespace hosts::sdl;
namespace fs = std::filesystem;

constexpr int usage_status = 2;

int usage_error(const std::string& line) {
  show_program_text(line + "\n" + usage_text(), true);
  return usage_status;
}

// The executable's folder, or empty where SDL cannot tell.
fs::path executable_dir() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return {};
  fs::path dir = path_from_utf8(base).parent_path();  // the path ends in a separator
  SDL_free(base);
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedOptions parsed = parse_options(args);
  switch (parsed.outcome) {
    case OptionsOutcome::help: show_program_text(usage_text(), false); return 0;
    case OptionsOutcome::version:
      show_program_text("voldram " VOLDRAM_VERSION "\n", false);
      return 0;
    case OptionsOutcome::error: return usage_error(parsed.error);
    case OptionsOutcome::play: break;
  }
  const Options& options = parsed.options;
  // Read or made before the window opens, so that a bad file says so at once.
  auto recording = open_recording(options.record, options.replay);
  if (!recording) return usage_status;
  if (recording->status != 0) return recording->status;

  std::error_code ec;
  const PictureFolderChoice pictures = choose_picture_folder(
      options.pictures, fs::current_path(ec), executable_dir(), VOLDRAM_INSTALLED_PICTURES);
  if (!pictures.folder.empty()) fs::current_path(pictures.folder, ec);
  if (ec) {
    std::fprintf(stderr, "voldram: cannot use the pictures folder %s: %s\n",
                 utf8_of(pictures.folder).c_str(), ec.message().c_str());
    return usage_status;
  }
  const std::string looked = pictures.found ? std::string() : looked_line(pictures);

  run_window_host(
      [&options, &looked](platform::Machine& m) {
        m.calm = options.calm;
        // Said once the window is there: with no display, that is all there is to say.
        if (!looked.empty()) m.host.report(looked);
        run_program(m);
      },
      {}, WindowStart{options.fullscreen, std::move(*recording)});
}
