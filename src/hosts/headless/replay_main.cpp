// voldram-replay: runs the game on the scripted headless host.
//   voldram-replay [--script FILE] [--snapshots DIR] [--trace] [--calm]
//                  [--start-time HH:MM:SS.CC] [--pictures DIR] [--pack DIR]
//   voldram-replay --help | --version
// The pictures are found as the window's game finds them: --pictures DIR,
// else the current directory if it holds them, else `pictures` beside the
// program (build/pictures, from anywhere).
// Standard output: the trace, then "script ended" when the script ran out.
// Standard error: the game's report lines ("voldram-replay: map2.gif: File
// Not Found"), what was wrong with the arguments or the script, and where a
// recording's event is not what the game asks for.
// Exit status: the game's own (0, or 1 after the fatal error report); 3 when
// the script ran out while the game was waiting, when a recording's event
// is not what the game asks for (other pictures, say), or when its format is
// newer than this program's, each with one line on standard error; 2 for
// unusable arguments, script lines or files that are not scripts.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "hosts/headless/script_host.h"
#include "main.h"
#include "platform/machine.h"
#include "platform/picture_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int usage_status = 2;

constexpr const char* usage_line =
    "usage: voldram-replay [--script FILE] [--snapshots DIR] [--trace] [--calm] "
    "[--start-time HH:MM:SS.CC] [--pictures DIR] [--pack DIR]\n";

int usage(const std::string& what) {
  std::cerr << "voldram-replay: " << what << "\n" << usage_line;
  return usage_status;
}

void help() {
  std::cout << usage_line
            << "Plays Voldram on a scripted headless host: the keys and ticks of FILE (or of\n"
               "standard input), a recording made with voldram --record included.\n"
               "  --script FILE       the script or recording to play\n"
               "  --snapshots DIR     write each snap event's screen there as NAME.png,\n"
               "                      with its narration as NAME.txt and what the\n"
               "                      narration said since the snap before as\n"
               "                      NAME.news.txt\n"
               "  --trace             every screen, wait and key on standard output\n"
               "  --calm              the final stage with reduced flashing\n"
               "  --start-time T      the time of day at the start, HH:MM:SS.CC\n"
               "  --pictures DIR      read the pictures from DIR (else the current folder if\n"
               "                      it holds them, else pictures/ beside this program)\n"
               "  --pack DIR          the pictures of DIR in place of the game's own\n"
               "Exit status: the game's own (1 after the fatal error report), 3 when the\n"
               "script ran out while the game waited or a recording could not be followed,\n"
               "2 for unusable arguments or scripts.\n";
}

// The program's own folder, or empty where it cannot be told.
fs::path executable_dir(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.parent_path();
  const fs::path given = platform::path_from_utf8(argv0);
  if (!given.has_parent_path()) return {};
  return fs::absolute(given, ec).parent_path();
}

// A path given on the command line, as it names a file from the folder the
// runner was started in, before it changes to the pictures' folder.
std::string from_start(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const fs::path absolute = fs::absolute(platform::path_from_utf8(path), ec);
  return ec ? path : platform::utf8_of(absolute);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace hosts::headless;
  using recording::parse_script;
  using recording::parse_start_time;
  using recording::ScriptError;
  ScriptOptions options;
  options.out = &std::cout;
  options.err = &std::cerr;
  options.report = &std::cerr;
  std::optional<std::string> script_path;
  bool calm = false;
  std::string pack;  // the pictures of this folder in place of the current directory's
  std::string pictures;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help") {
      help();
      return 0;
    }
    if (arg == "--version") {
      std::cout << "voldram-replay " VOLDRAM_VERSION "\n";
      return 0;
    }
    if (arg == "--trace") {
      options.trace = &std::cout;
    } else if (arg == "--calm") {
      calm = true;
    } else if (arg == "--script" && has_value) {
      script_path = argv[++i];
    } else if (arg == "--pictures" && has_value) {
      pictures = argv[++i];
    } else if (arg == "--pack" && has_value) {
      pack = argv[++i];
    } else if (arg == "--snapshots" && has_value) {
      options.snapshot_dir = argv[++i];
    } else if (arg == "--start-time" && has_value) {
      const auto start = parse_start_time(argv[++i]);
      if (!start)
        return usage("--start-time needs HH:MM:SS.CC, not '" + std::string(argv[i]) + "'");
      options.start_centiseconds = *start;
    } else {
      return usage("unusable argument '" + arg + "'");
    }
  }

  ScriptError error;
  // A recording made with reduced flashing says so in its first line, and
  // plays with it.
  bool made_calm = false;
  auto events = script_path ? recording::read_script_file(*script_path, error, &made_calm)
                            : parse_script(recording::read_script_text(stdin), error, &made_calm);
  calm = calm || made_calm;
  if (!events) {
    std::cerr << "voldram-replay: "
              << (script_path ? recording::quoted_text(*script_path) + ": " : "")
              << recording::error_text(error) << '\n';
    // A sound recording of a newer format stops like a replay gone astray.
    return error.newer_format ? script_ended_status : usage_status;
  }

  std::error_code ec;
  const platform::PictureFolderChoice folder =
      platform::choose_picture_folder(pictures, fs::current_path(ec), executable_dir(argv[0]), {});
  if (options.snapshot_dir) options.snapshot_dir = fs::absolute(*options.snapshot_dir, ec);
  pack = from_start(pack);
  fs::current_path(folder.folder, ec);
  if (ec) {
    std::cerr << "voldram-replay: cannot use the pictures folder "
              << platform::utf8_of(folder.folder) << ": " << ec.message() << '\n';
    return usage_status;
  }
  if (!folder.found) std::cerr << "voldram-replay: " << platform::looked_line(folder) << '\n';

  ScriptHost host(std::move(*events), options);
  auto machine = std::make_unique<platform::Machine>(host);
  machine->calm = calm;
  machine->pack_folder = pack;
  host.bind(*machine);
  try {
    run_program(*machine);
  } catch (const ProgramExit& exit) {
    std::cout.flush();
    return exit.status;
  }
}
