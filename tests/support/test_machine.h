#pragma once
// A fresh machine on the scripted host for in-process tests.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/script_host.h"
#include "platform/machine.h"

namespace testing_support {

struct TestMachine {
  // `script` is a runner script; its events reach the game when it blocks.
  explicit TestMachine(std::string_view script = "", std::string_view start_time = "12:00:00.00");

  platform::Machine& operator*() { return *machine; }
  platform::Machine* operator->() { return machine.get(); }

  // Runs `body` until it returns or the program ends; the exit status, or -1
  // when `body` returned.
  int run(const std::function<void(platform::Machine&)>& body);

  // The trace lines so far.
  std::vector<std::string> trace_lines() const;

  // The screen: a pixel, and the text of a row of the console read back by
  // matching cells against the font (cells that match no glyph read as '?').
  std::uint8_t pixel(int x, int y) const;
  std::string row_text(int row) const;

  std::ostringstream trace;
  std::ostringstream out;
  std::ostringstream reports;  // the host's report lines
  std::unique_ptr<hosts::headless::ScriptHost> host;
  std::unique_ptr<platform::Machine> machine;
};

}  // namespace testing_support
