#include "hosts/sdl/recording_files.h"

#include <cerrno>
#include <ctime>
#include <system_error>

#include "hosts/sdl/message_box.h"

#include "hosts/sdl/picture_folder.h"
#include "hosts/sdl/system.h"
#include "recording/heading.h"
#include "recording/playback.h"

namespace hosts::sdl {

// The platform's records and services, which this host serves.
using namespace platform;

std::optional<Recording> open_recording(const std::string& record, const std::string& replay) {
  Recording r;
  if (!record.empty() && !replay.empty()) {
    report_start_failure("voldram: --record and --replay do not go together");
    return std::nullopt;
  }
  if (!replay.empty()) {
    recording::ScriptError error;
    r.replay = recording::read_script_file(path_from_utf8(replay), error, &r.replay_calm);
    if (!r.replay) {
      report_start_failure("voldram: " + recording::quoted_text(replay) + ": " +
                           recording::error_text(error));
      if (error.newer_format) r.status = recording::astray_status;
      return error.newer_format ? std::optional<Recording>(r) : std::nullopt;
    }
  }
  if (!record.empty()) {
    const std::filesystem::path wanted = path_from_utf8(record);
    const std::filesystem::path path = free_recording_name(wanted);
    errno = 0;
    r.record = create_file(path);
    if (!r.record) {
      report_start_failure("voldram: cannot write the recording " + utf8_of(path) + ": " +
                           std::generic_category().message(errno));
      return std::nullopt;
    }
    if (path != wanted) {
      r.said = record + " is there already: recording to " + utf8_of(path);
      std::fprintf(stderr, "voldram: %s\n", r.said.c_str());
    }
  }
  return r;
}

std::filesystem::path free_recording_name(const std::filesystem::path& wanted) {
  std::error_code ec;
  // A folder that cannot be looked into: making the file will say why.
  if (!std::filesystem::exists(wanted, ec) || ec) return wanted;
  const std::string stem = utf8_of(wanted.stem());
  const std::string extension = utf8_of(wanted.extension());
  for (int n = 2;; ++n) {
    std::filesystem::path next = wanted;
    std::string name = stem;
    name += "-" + std::to_string(n);
    name += extension;
    next.replace_filename(path_from_utf8(name));
    if (!std::filesystem::exists(next, ec) || ec) return next;
  }
}

std::string recording_heading(bool calm) {
  return recording::recording_heading(local_time(std::time(nullptr)), "", calm);
}

}  // namespace hosts::sdl
