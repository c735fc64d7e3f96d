// voldram-replay: runs the game on the scripted headless host.
//   voldram-replay [--script FILE] [--snapshots DIR] [--trace] [--calm]
//                  [--start-time HH:MM:SS.CC] [--pack DIR]
// Standard output: the trace, then "script ended" when the script ran out.
// Standard error: the game's report lines ("voldram-replay: map2.gif: File
// Not Found"), what was wrong with the arguments or the script, and where a
// recording's event is not what the game asks for.
// Exit status: the game's own (0, or 1 after the fatal error report); 3 when
// the script ran out while the game was waiting, when a recording's event
// is not what the game asks for (other pictures, say), or when its format is
// newer than this program's, each with one line on standard error; 2 for
// unusable arguments, script lines or files that are not scripts.

#include <iostream>
#include <memory>
#include <string>

#include "hosts/headless/script_host.h"
#include "main.h"
#include "platform/machine.h"

namespace {

constexpr int usage_status = 2;

int usage(const std::string& what) {
  std::cerr << "voldram-replay: " << what << "\n"
            << "usage: voldram-replay [--script FILE] [--snapshots DIR] [--trace] [--calm] "
               "[--start-time HH:MM:SS.CC] [--pack DIR]\n";
  return usage_status;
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--trace") {
      options.trace = &std::cout;
    } else if (arg == "--calm") {
      calm = true;
    } else if (arg == "--script" && has_value) {
      script_path = argv[++i];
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
