#include "hosts/sdl/recording_files.h"

#include <ctime>

#include "hosts/sdl/system.h"
#include "platform/picture_folder.h"
#include "recording/heading.h"
#include "recording/playback.h"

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
    recording::ScriptError error;
    r.replay = recording::read_script_file(path_from_utf8(replay), error, &r.replay_calm);
    if (!r.replay) {
      std::fprintf(stderr, "voldram: %s: %s\n", recording::quoted_text(replay).c_str(),
                   recording::error_text(error).c_str());
      if (error.newer_format) r.status = recording::astray_status;
      return error.newer_format ? std::optional<Recording>(r) : std::nullopt;
    }
  }
  if (!record.empty()) {
    r.record = create_file(path_from_utf8(record));
    if (!r.record) {
      std::fprintf(stderr, "voldram: cannot write the recording %s\n", record.c_str());
      return std::nullopt;
    }
  }
  return r;
}

std::string recording_heading(bool calm) {
  return recording::recording_heading(local_time(std::time(nullptr)), "", calm);
}

}  // namespace hosts::sdl
