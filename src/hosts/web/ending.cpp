#include "hosts/web/ending.h"

#include "recording/playback.h"

namespace hosts::web {

namespace {

constexpr std::string_view defeat_picture = "picture lose1.gif";

}  // namespace

void watch_trace(EndingWatch& watch, std::string_view line) {
  if (line == "# break") watch.broken_off = true;
  if (line == defeat_picture) watch.defeated = true;
  if (line.starts_with("fatal_error ")) {
    watch.fatal = true;
    watch.fatal_report.clear();  // its report line comes next
  }
}

void watch_report(EndingWatch& watch, std::string_view line) {
  watch.last_report = line;
  if (watch.fatal && watch.fatal_report.empty()) watch.fatal_report = line;
}

Ending ending_of(const EndingWatch& watch, int status) {
  if (status == recording::astray_status && !watch.last_report.empty()) return Ending::recording;
  if (watch.fatal || status != 0) return Ending::error;
  if (watch.broken_off) return Ending::broken_off;
  if (watch.defeated) return Ending::lost;
  return Ending::won;
}

std::string_view ending_line(const EndingWatch& watch, Ending ending) {
  if (ending == Ending::recording) return watch.last_report;
  if (ending == Ending::error) return watch.fatal_report;
  return {};
}

std::string_view ending_name(Ending ending) {
  switch (ending) {
    case Ending::won: return "won";
    case Ending::lost: return "lost";
    case Ending::broken_off: return "broken-off";
    case Ending::error: return "error";
    case Ending::recording: return "recording";
  }
  return "error";
}

}  // namespace hosts::web
