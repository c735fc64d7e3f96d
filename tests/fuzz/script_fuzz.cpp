// libFuzzer target: any bytes as an event script, read the ways the programs
// read one (a file by its path, a stream, parse_script and parse_recording
// with the flag of a recording made calm), which must all agree. The parser
// refuses it with one short, printable line, or the game plays it on the
// headless host to a clean end: a stop naming a line, the script running
// out, or the game's own end. A crash, a sanitizer report, a hang, readers
// that disagree or a line unfit for a terminal is a finding.
//
// An input that begins with the line "# repeat N" stands for the rest of it
// N times over, read as a stream: so scripts at and past the reader's limits
// (16 MiB, 500,000 events) are tried with inputs of a few bytes. Such a
// script is read and parsed, not played.
//
// VOLDRAM_FUZZ_PICTURES names the pictures' folder to play in; the target
// goes there at its first input, so that a -jobs parent stays where it was
// started and writes its logs there.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "hosts/headless/script_host.h"
#include "main.h"
#include "platform/machine.h"
#include "recording/script.h"
#include "scratch.h"

namespace {

using recording::ScriptError;

void check(bool ok) {
  if (!ok) std::abort();
}

// Whole UTF-8 characters and no control character, a few terminal lines
// at most.
bool fit_for_a_terminal(const std::string& line) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead < 0x80) {
      if (lead < 32 || lead == 127) return false;
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
    if (length == 0 || i + length > line.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return characters < 400;
}

void enter_pictures() {
  if (const char* pictures = std::getenv("VOLDRAM_FUZZ_PICTURES")) {
    // Without them the game reports each picture missing and plays on.
    if (chdir(pictures) != 0) std::fprintf(stderr, "script_fuzz: no pictures in %s\n", pictures);
  }
}

constexpr std::string_view repeat_heading = "# repeat ";

// The times the rest of `input` is repeated, when it begins with the heading.
std::optional<std::uint64_t> repeats(std::string_view input) {
  if (!input.starts_with(repeat_heading)) return {};
  const std::size_t end = input.find('\n');
  if (end == std::string_view::npos) return {};
  std::uint64_t times = 0;
  const char* first = input.data() + repeat_heading.size();
  const char* last = input.data() + end;
  const auto [stop, ec] = std::from_chars(first, last, times);
  if (ec != std::errc{} || stop != last) return {};
  // Past this the reader stops anyway, for a unit of one byte.
  return std::min<std::uint64_t>(times, recording::max_script_bytes + 1);
}

// `unit` `times` over, as the bounded reader takes it from a stream.
void read_repeated(std::string_view unit, std::uint64_t times) {
  const std::uint64_t total = unit.empty() ? 0 : times * unit.size();
  std::uint64_t served = 0;
  const std::string text = recording::read_bounded_script([&](char* buffer, std::size_t n) {
    std::size_t given = 0;
    while (given < n && served < total) {
      const std::size_t at = served % unit.size();
      const std::size_t take =
          std::min<std::uint64_t>({n - given, unit.size() - at, total - served});
      std::memcpy(buffer + given, unit.data() + at, take);
      given += take;
      served += take;
    }
    return given;
  });
  check(text.size() == std::min<std::uint64_t>(total, recording::max_script_bytes + 1));
  ScriptError error;
  bool calm = false;
  const auto events = recording::parse_recording(text, error, &calm);
  if (!events) {
    check(fit_for_a_terminal(recording::error_text(error)));
    return;
  }
  check(text.size() <= recording::max_script_bytes);
  check(!events->empty() && events->size() <= recording::max_events);
}

// Every reader gives the same verdict on `text`; the script to play, if any,
// with the flag of a recording made calm.
std::optional<std::deque<recording::ScriptEvent>> read_every_way(const std::uint8_t* data,
                                                                 std::size_t size, bool& calm) {
  const std::string path = fuzz::write_scratch("input.rec", data, size);
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  const std::string text = recording::read_script_text(stream);
  if (stream != nullptr) std::fclose(stream);
  check(text == std::string_view(reinterpret_cast<const char*>(data), size));

  ScriptError error;
  auto script = recording::parse_script(text, error, &calm);
  ScriptError recording_error;
  bool recording_calm = false;
  const auto recorded = recording::parse_recording(text, recording_error, &recording_calm);
  ScriptError file_error;
  bool file_calm = false;
  const auto from_file = recording::read_script_file(path, file_error, &file_calm);

  check(recording_calm == calm && file_calm == calm);
  check(recorded.has_value() == (script && !script->empty()));
  check(from_file.has_value() == recorded.has_value());
  if (recorded) {
    check(recorded->size() == script->size() && from_file->size() == script->size());
  } else {
    const std::string said = recording::error_text(recording_error);
    check(fit_for_a_terminal(said) && recording::error_text(file_error) == said);
    if (!script) check(recording::error_text(error) == said);
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool entered = (enter_pictures(), true);
  (void)entered;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto times = repeats(input)) {
    read_repeated(input.substr(input.find('\n') + 1), *times);
    return 0;
  }
  bool calm = false;
  auto events = read_every_way(data, size, calm);
  if (!events) return 0;
  std::ostringstream out;
  std::ostringstream err;
  hosts::headless::ScriptOptions options;
  options.out = &out;
  options.err = &err;
  hosts::headless::ScriptHost host(std::move(*events), options);
  auto machine = std::make_unique<platform::Machine>(host);
  machine->calm = calm;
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
    check(std::count(said.begin(), said.end(), '\n') == 1);
    check(fit_for_a_terminal(said.substr(0, said.size() - 1)));
  }
  return 0;
}
