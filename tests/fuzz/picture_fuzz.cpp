// libFuzzer target: whole picture files through show_picture on the headless
// host, and through the literal decoder of the tests on a second machine. A
// fatal error report ends the program the way the runner sees it; a crash, a
// leak, a sanitizer report, a hang, or any difference between the two
// machines is a finding.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../picture/literal_decoder.h"
#include "hosts/headless/script_host.h"
#include "picture/picture.h"
#include "platform/machine.h"
#include "recording/script.h"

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

// What a picture call leaves on its machine.
struct Outcome {
  int status = -1;
  std::string trace;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> palette;
  int row = 0;
  int column = 0;
  std::uint64_t ticks = 0;

  bool operator==(const Outcome&) const = default;
};

// Runs `body` on a fresh machine whose screen holds a pattern that shows
// skipped pixels.
Outcome run(const std::function<void(platform::Machine&)>& body) {
  // The key that ends a fatal error report.
  recording::ScriptError error;
  auto events = recording::parse_script("key Enter\n", error);
  std::ostringstream trace;
  hosts::headless::ScriptOptions options;
  options.trace = &trace;
  hosts::headless::ScriptHost host(std::move(*events), options);
  auto machine = std::make_unique<platform::Machine>(host);
  host.bind(*machine);
  platform::set_graphics_mode(*machine);
  auto& fb = machine->display.framebuffer.bytes;
  for (std::size_t i = 0; i < fb.size(); ++i)
    platform::store_byte(fb[i], static_cast<std::uint8_t>(i * 7 % 251));
  Outcome o;
  try {
    body(*machine);
  } catch (const hosts::headless::ProgramExit& exit) {
    o.status = exit.status;
  }
  o.trace = trace.str();
  for (auto& b : fb) o.bytes.push_back(platform::load_byte(b));
  for (auto& c : machine->display.palette.components) o.palette.push_back(platform::load_byte(c));
  o.row = machine->console.row;
  o.column = machine->console.column;
  o.ticks = host.ticks();
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratch_file();
  std::filesystem::remove(path);
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    std::abort();
  }
  const Outcome ours = run([&](platform::Machine& m) {
    std::string name = path;
    picture::show_picture(m, name, 0);
  });
  const std::vector<std::uint8_t> content(data, data + size);
  const Outcome literal =
      run([&](platform::Machine& m) { literal_decoder::ref_show_picture(m, path, content, 0); });
  if (!(ours == literal)) {
    std::fprintf(stderr, "the loader and the literal decoder differ\n");
    std::abort();
  }
  return 0;
}
