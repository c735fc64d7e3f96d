/*
 * Turns script text into a queue of events, in the order the lines stand. parse_script reads the
 * stream, drops blank and # lines, and hands each other line to parse_line, which splits it at the
 * first blank and appends to the shared queue. The first refused line ends the parse, and the
 * events gathered so far are dropped.
 */
#include "platform/host/headless/script.h"

#include <charconv>

namespace platform::headless {

namespace {

// The message for a refused ticks line spells this limit out, so change both together.
constexpr std::uint64_t max_ticks_event = 1'000'000'000;

bool parse_line(const std::string& line, std::deque<ScriptEvent>& events, std::string& what) {
  const auto blank = line.find(' ');
  const std::string verb = line.substr(0, blank);
  const std::string arg = blank == std::string::npos ? "" : line.substr(blank + 1);
  if (verb == "key") {
    const auto press = press_from_name(arg);
    if (!press) {
      what = arg.empty() ? "key needs a name" : "unknown key name '" + arg + "'";
      return false;
    }
    events.push_back(ScriptEvent{EventKind::key, arg, *press, 0});
    return true;
  }
  if (verb == "type") {
    for (const char c : arg) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 32 || u > 126) {
        what = "type takes printable characters only";
        return false;
      }
      // The blank needs its name because the event carries the key as text: "type a b" gives three
      // events, a, Space and b.
      const std::string name = c == ' ' ? "Space" : std::string(1, c);
      events.push_back(ScriptEvent{EventKind::key, name, KeyPress{true, char_key(u)}, 0});
    }
    return true;
  }
  if (verb == "ticks") {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    // from_chars stops at the first non-digit, so "12x" leaves end short of the argument and is
    // refused.
    if (arg.empty() || ec != std::errc{} || end != arg.data() + arg.size() || n > max_ticks_event) {
      what = "ticks needs a whole number from 0 to 1000000000";
      return false;
    }
    events.push_back(ScriptEvent{EventKind::ticks, "", {}, n});
    return true;
  }
  if (verb == "snap") {
    if (arg.empty() || arg.find_first_of("/\\") != std::string::npos || arg == "." || arg == "..") {
      what = "snap needs a plain file name";
      return false;
    }
    events.push_back(ScriptEvent{EventKind::snap, arg, {}, 0});
    return true;
  }
  what = "unknown event '" + verb + "'";
  return false;
}

}  // namespace

std::optional<std::deque<ScriptEvent>> parse_script(std::istream& in, ScriptError& error) {
  std::deque<ScriptEvent> events;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline leaves the carriage return of a CRLF line, which would otherwise become part of the
    // argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line of blanks alone is a blank line too.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    std::string what;
    if (!parse_line(line, events, what)) {
      error = ScriptError{number, line, what};
      return std::nullopt;
    }
  }
  return events;
}

}  // namespace platform::headless
