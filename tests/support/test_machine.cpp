#include "test_machine.h"

#include <stdexcept>

#include "platform/font.h"

namespace testing_support {

using namespace platform;
using namespace hosts::headless;
using namespace recording;

TestMachine::TestMachine(std::string_view script, std::string_view start_time) {
  ScriptError error;
  auto events = parse_script(script, error);
  if (!events)
    throw std::invalid_argument("bad test script line: " + error.line + ": " + error.what);
  ScriptOptions options;
  options.trace = &trace;
  options.out = &out;
  options.report = &reports;
  const auto start = parse_start_time(start_time);
  if (!start) throw std::invalid_argument("bad start time");
  options.start_centiseconds = *start;
  host = std::make_unique<ScriptHost>(std::move(*events), options);
  machine = std::make_unique<Machine>(*host);
  host->bind(*machine);
}

int TestMachine::run(const std::function<void(Machine&)>& body) {
  try {
    body(*machine);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

std::vector<std::string> TestMachine::trace_lines() const {
  std::vector<std::string> lines;
  std::istringstream in(trace.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::uint8_t TestMachine::pixel(int x, int y) const {
  return load_byte(machine->display.framebuffer.bytes[y * screen_width + x]);
}

std::string TestMachine::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= text_columns; ++column) {
    char found = '?';
    // Codes 0, 32 and 255 share the blank glyph: start at 32 so a blank reads
    // as a space.
    for (int i = 0; i < 256 && found == '?'; ++i) {
      const int c = (i + 32) % 256;
      const Glyph& glyph = font_glyph(static_cast<std::uint8_t>(c));
      bool same = true;
      for (int gy = 0; gy < 8 && same; ++gy) {
        for (int gx = 0; gx < 8 && same; ++gx) {
          const bool dot = (glyph[gy] >> (7 - gx)) & 1;
          const std::uint8_t want = dot ? text_colour : cell_colour;
          same = pixel((column - 1) * 8 + gx, (row - 1) * 8 + gy) == want;
        }
      }
      if (same) found = static_cast<char>(c);
    }
    text += found;
  }
  // Trailing blanks (and blank-looking cells) say nothing.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace testing_support
