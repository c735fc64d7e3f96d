#include "hosts/sdl/recording_files.h"

#include <array>
#include <ctime>
#include <fstream>
#include <sstream>

#include "hosts/sdl/system.h"
#include "recording/heading.h"

namespace hosts::sdl {

// The platform's records and services, which this host serves.
using namespace platform;

std::optional<Recording> open_recording(const std::string& record, const std::string& replay) {
  Recording r;
  if (!record.empty() && !replay.empty()) {
    std::fprintf(stderr, "voldram: --record and --replay do not go together\n");
    return std::nullopt;
  }
  if (!replay.empty()) {
    std::ifstream in(replay);
    if (!in) {
      std::fprintf(stderr, "voldram: cannot read the recording %s\n", replay.c_str());
      return std::nullopt;
    }
    // Read whole, as it may be a pipe: its first line tells reduced flashing.
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    r.replay_calm = recording::heading_says_calm(std::string_view(text).substr(0, text.find('\n')));
    std::istringstream script(text);
    recording::ScriptError error;
    r.replay = recording::parse_script(script, error);
    if (!r.replay) {
      std::fprintf(stderr, "voldram: %s: line %d: %s: %s\n", replay.c_str(), error.line_number,
                   error.line.c_str(), error.what.c_str());
      return std::nullopt;
    }
  }
  if (!record.empty()) {
    r.record = std::fopen(record.c_str(), "w");
    if (!r.record) {
      std::fprintf(stderr, "voldram: cannot write the recording %s\n", record.c_str());
      return std::nullopt;
    }
  }
  return r;
}

std::string recording_heading(bool calm) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = local_time(now);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
  return std::string("Voldram " VOLDRAM_VERSION " recording, made ") + text.data() +
         (calm ? std::string(recording::calm_heading) : std::string());
}

}  // namespace hosts::sdl
