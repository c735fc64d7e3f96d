// libFuzzer target: any bytes as an event script. The parser refuses it with
// one short, printable line, or the game plays it on the headless host to a
// clean end: a stop naming a line, the script running out, or the game's own
// end. A crash, a sanitizer report, a hang or a line unfit for a terminal is
// a finding. VOLDRAM_FUZZ_PICTURES names the pictures' folder to play in.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "hosts/headless/script_host.h"
#include "main.h"
#include "platform/machine.h"
#include "recording/script.h"

namespace {

bool fit_for_a_terminal(const std::string& line) {
  return line.size() < 400 && std::none_of(line.begin(), line.end(), [](char c) {
           return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126;
         });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* pictures = std::getenv("VOLDRAM_FUZZ_PICTURES")) {
    // Without them the game reports each picture missing and plays on.
    if (chdir(pictures) != 0) std::fprintf(stderr, "script_fuzz: no pictures in %s\n", pictures);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  recording::ScriptError error;
  auto events =
      recording::parse_script(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!events) {
    if (!fit_for_a_terminal(recording::error_text(error))) std::abort();
    return 0;
  }
  std::ostringstream out;
  std::ostringstream err;
  hosts::headless::ScriptOptions options;
  options.out = &out;
  options.err = &err;
  hosts::headless::ScriptHost host(std::move(*events), options);
  auto machine = std::make_unique<platform::Machine>(host);
  host.bind(*machine);
  int status = 0;
  try {
    run_program(*machine);
  } catch (const hosts::headless::ProgramExit& exit) {
    status = exit.status;
  }
  // A replay that stops says so in one line.
  const std::string said = err.str();
  if (status == hosts::headless::script_ended_status) {
    if (std::count(said.begin(), said.end(), '\n') != 1) std::abort();
    if (!fit_for_a_terminal(said.substr(0, said.size() - 1))) std::abort();
  }
  return 0;
}
