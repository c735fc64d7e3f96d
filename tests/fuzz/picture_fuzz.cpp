// libFuzzer target: whole picture files through show_picture on the headless
// host. A fatal error report ends the program the way the runner sees it; a
// crash, a leak, a sanitizer report or a hang is a finding.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "picture/picture.h"
#include "platform/host/headless/script.h"
#include "platform/host/headless/script_host.h"
#include "platform/machine.h"

namespace {

// One scratch file per process, removed at exit.
const std::string& scratch_file() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "voldram-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    static const std::string folder = pattern;
    std::atexit([] { std::filesystem::remove_all(folder); });
    return pattern + "/input.gif";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratch_file();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    std::abort();
  }
  // The key that ends a fatal error report.
  std::istringstream script("key Enter\n");
  platform::headless::ScriptError error;
  auto events = platform::headless::parse_script(script, error);
  platform::headless::ScriptHost host(std::move(*events), {});
  auto machine = std::make_unique<platform::Machine>(host);
  host.bind(*machine);
  try {
    std::string name = path;
    picture::show_picture(*machine, name, 0);
  } catch (const platform::headless::ProgramExit&) {
  }
  return 0;
}
