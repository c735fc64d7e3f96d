// libFuzzer target: whole picture files through show_picture on the headless
// host, once as the game calls it and once with the picture checker's notes,
// through the literal decoder of the tests on a third machine, and through
// the loader as it was before its decoder copied strings (the differential
// check of the two decoders) on a fourth. The file is held in memory
// (memory_files.cpp stands in for the file system), so that an input costs
// no disk. A fatal error report ends the program the way the runner sees
// it; a crash, a leak, a sanitizer report, a hang, any difference between
// the machines, or notes that do not match the file and what the call did
// are findings.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../picture/literal_decoder.h"
#include "hosts/headless/script_host.h"
#include "memory_files.h"
#include "picture/notes.h"
#include "picture/picture.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "previous_loader.h"
#include "recording/script.h"

namespace {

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

// The key that ends a fatal error report, parsed once.
const std::deque<recording::ScriptEvent>& enter_key() {
  static const std::deque<recording::ScriptEvent> events = [] {
    recording::ScriptError error;
    return *recording::parse_script("key Enter\n", error);
  }();
  return events;
}

// A screen pattern that shows skipped pixels.
const std::vector<std::uint8_t>& screen_pattern() {
  static const std::vector<std::uint8_t> pattern = [] {
    std::vector<std::uint8_t> p(platform::Framebuffer{}.bytes.size());
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return p;
  }();
  return pattern;
}

// The graphics mode as set_graphics_mode leaves a machine, with the pattern
// on its screen. The machines run on this thread alone, so the screen and
// palette are written whole: the mode's own clearing, a byte at a time,
// cost more than the decoding under the sanitizers.
void enter_graphics_mode(platform::Machine& m) {
  platform::Display& d = m.display;
  std::memcpy(d.framebuffer.bytes.data(), screen_pattern().data(), d.framebuffer.bytes.size());
  d.palette = platform::default_palette;
  d.write_index = 0;
  d.component = 0;
  d.graphics_mode = true;
  m.console = platform::TextConsole{};
  m.host.open_display(d);
}

// Runs `body` on a fresh machine in the graphics mode.
Outcome run(const std::function<void(platform::Machine&)>& body) {
  std::ostringstream trace;
  hosts::headless::ScriptOptions options;
  options.trace = &trace;
  hosts::headless::ScriptHost host(enter_key(), options);
  auto machine = std::make_unique<platform::Machine>(host);
  host.bind(*machine);
  enter_graphics_mode(*machine);
  auto& fb = machine->display.framebuffer.bytes;
  Outcome o;
  try {
    body(*machine);
  } catch (const hosts::headless::ProgramExit& exit) {
    o.status = exit.status;
  }
  o.trace = trace.str();
  o.bytes.assign(fb.begin(), fb.end());
  const auto& palette = machine->display.palette.components;
  o.palette.assign(palette.begin(), palette.end());
  o.row = machine->console.row;
  o.column = machine->console.column;
  o.ticks = host.ticks();
  return o;
}

void check(bool ok) {
  if (!ok) std::abort();
}

// What the checker is told agrees with the file's bytes and with how the
// call ended.
void check_notes(const picture::PictureNotes& notes, const std::vector<std::uint8_t>& file,
                 const Outcome& outcome) {
  using picture::StopReason;
  const auto byte = [&](std::uint64_t at) { return at < file.size() ? file[at] : std::uint8_t{0}; };
  // The only fatal error a readable file can bring is data that ends early.
  check((outcome.status == platform::failure_status) == (notes.stop == StopReason::data_ended));
  check(notes.stop_offset <= file.size());
  if (notes.global_table) {
    check((byte(10) & 0x80) != 0);
    check(notes.global_entries == 2 << (byte(10) & 7));
  }
  std::uint64_t after = 12;
  for (const picture::ImageNote& image : notes.images) {
    check(image.offset > after && image.offset < file.size() && file[image.offset] == 0x2C);
    after = image.offset;
    check(image.image.left == (byte(after + 1) | byte(after + 2) << 8));
    check(image.image.right == image.image.left + image.image.width);
    check(image.local_table == ((byte(after + 9) & 0x80) != 0));
    if (image.local_table) check(image.table_entries == 2 << (byte(after + 9) & 7));
  }
  if (notes.stop == StopReason::unknown_block) {
    check(byte(notes.stop_offset) == notes.unknown_introducer);
    check(notes.unknown_introducer != 0 && notes.unknown_introducer != 0x21 &&
          notes.unknown_introducer != 0x2C && notes.unknown_introducer != 0x3B);
  }
  // Only an image stops on its codes or its data.
  if (notes.stop == StopReason::bad_code || notes.stop == StopReason::data_ended)
    check(!notes.images.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "input.gif";
  memory_files::put(path, data, size);
  const Outcome ours = run([&](platform::Machine& m) {
    std::string name = path;
    picture::show_picture(m, name, 0);
  });
  picture::PictureNotes notes;
  const Outcome noted = run([&](platform::Machine& m) {
    std::string name = path;
    picture::show_picture(m, name, 0, &notes);
  });
  const std::vector<std::uint8_t> content(data, data + size);
  const Outcome literal =
      run([&](platform::Machine& m) { literal_decoder::ref_show_picture(m, path, content, 0); });
  if (!(ours == literal)) {
    std::fprintf(stderr, "the loader and the literal decoder differ\n");
    std::abort();
  }
  const Outcome previous = run([&](platform::Machine& m) {
    std::string name = path;
    previous_loader::show_picture(m, name, 0);
  });
  if (!(ours == previous)) {
    std::fprintf(stderr, "the loader and the previous loader differ\n");
    std::abort();
  }
  if (!(noted == ours)) {
    std::fprintf(stderr, "the checker's notes change what the loader does\n");
    std::abort();
  }
  check_notes(notes, content, ours);
  check(memory_files::open_count() == 0);
  return 0;
}
