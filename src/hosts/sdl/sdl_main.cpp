// voldram: the game in a window.

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "checker/picture_check.h"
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

// --check-pictures: the checker's lines on standard output, with no window
// and no video driver; 0 when the game can be played through with the
// folder, 1 when a picture would end it.
int check_pictures(const std::string& dir) {
  std::error_code ec;
  const fs::path folder = path_from_utf8(dir);
  if (!fs::is_directory(folder, ec)) {
    return usage_error("voldram: --check-pictures: no folder " + dir);
  }
  fs::current_path(folder, ec);
  if (ec) return usage_error("voldram: --check-pictures: cannot use " + dir + ": " + ec.message());
  const checker::CheckReport report = checker::check_pictures(dir);
  std::string text;
  for (const std::string& line : report.lines) text += line + "\n";
  show_program_text(text, false);
  return report.playable ? 0 : 1;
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
  if (!options.check.empty()) return check_pictures(options.check);
  // The pack's folder, absolute: the pictures' folder becomes current below.
  std::string pack;
  if (!options.pack.empty()) {
    std::error_code ec;
    const fs::path folder = path_from_utf8(options.pack);
    if (!fs::is_directory(folder, ec))
      return usage_error("voldram: --pack: no folder " + options.pack);
    pack = utf8_of(fs::absolute(folder, ec));
  }
  // Read or made before the window opens, so that a bad file says so at once.
  auto recording = open_recording(options.record, options.replay);
  if (!recording) return usage_status;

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
      [&options, &looked, &pack](platform::Machine& m) {
        m.calm = options.calm;
        m.pack_folder = pack;
        // Said once the window is there: with no display, that is all there is to say.
        if (!looked.empty()) m.host.report(looked);
        run_program(m);
      },
      {}, WindowStart{options.fullscreen, std::move(*recording), options.narrate});
}
