#include "recording/script.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace recording {

using platform::char_key;
using platform::Display;
using platform::KeyPress;
using platform::load_byte;
using platform::press_from_name;
using platform::visible_bytes;

namespace {

constexpr std::uint64_t max_ticks_event = 1'000'000'000;

ScriptEvent event(EventKind kind, std::string name, KeyPress press, std::uint64_t ticks) {
  ScriptEvent e;
  e.kind = kind;
  e.name = std::move(name);
  e.press = press;
  e.ticks = ticks;
  return e;
}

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
    events.push_back(event(EventKind::key, arg, *press, 0));
    return true;
  }
  if (verb == "type") {
    for (const char c : arg) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 32 || u > 126) {
        what = "type takes printable characters only";
        return false;
      }
      const std::string name = c == ' ' ? "Space" : std::string(1, c);
      events.push_back(event(EventKind::key, name, KeyPress{true, char_key(u)}, 0));
    }
    return true;
  }
  if (verb == "ticks") {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    if (arg.empty() || ec != std::errc{} || end != arg.data() + arg.size() || n > max_ticks_event) {
      what = "ticks needs a whole number from 0 to 1000000000";
      return false;
    }
    events.push_back(event(EventKind::ticks, "", {}, n));
    return true;
  }
  if (verb == "snap") {
    if (arg.empty() || arg.find_first_of("/\\") != std::string::npos || arg == "." || arg == "..") {
      what = "snap needs a plain file name";
      return false;
    }
    events.push_back(event(EventKind::snap, arg, {}, 0));
    return true;
  }
  if (verb == "ahead") {
    const auto press = press_from_name(arg);
    if (!press) {
      what = arg.empty() ? "ahead needs a key name" : "unknown key name '" + arg + "'";
      return false;
    }
    events.push_back(event(EventKind::ahead, arg, *press, 0));
    return true;
  }
  if (verb == "clock") {
    const auto time = parse_start_time(arg);
    if (!time) {
      what = "clock needs HH:MM:SS.CC";
      return false;
    }
    events.push_back(event(EventKind::clock, "", {}, *time));
    return true;
  }
  if (verb == "timeout") {
    if (!arg.empty()) {
      what = "timeout takes nothing after it";
      return false;
    }
    events.push_back(event(EventKind::timeout, "", {}, 0));
    return true;
  }
  if (verb == "screen") {
    std::uint64_t digest = 0;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), digest, 16);
    if (arg.size() != 16 || ec != std::errc{} || end != arg.data() + arg.size()) {
      what = "screen needs 16 hexadecimal digits";
      return false;
    }
    events.push_back(event(EventKind::screen, "", {}, digest));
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
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line of blanks alone is a blank line too.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    std::string what;
    const std::size_t before = events.size();
    if (!parse_line(line, events, what)) {
      error = ScriptError{number, line, what};
      return std::nullopt;
    }
    for (std::size_t i = before; i < events.size(); ++i) {
      events[i].line_number = number;
      events[i].line = line;
    }
  }
  return events;
}

std::optional<std::uint32_t> parse_start_time(std::string_view text) {
  // HH:MM:SS with an optional .CC
  auto number = [&text](std::size_t pos, std::size_t len, int limit) -> std::optional<int> {
    if (pos + len > text.size()) return std::nullopt;
    int v = 0;
    const char* first = text.data() + pos;
    const auto [end, ec] = std::from_chars(first, first + len, v);
    if (ec != std::errc{} || end != first + len || v < 0 || v >= limit) return std::nullopt;
    return v;
  };
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  if (text[2] != ':' || text[5] != ':') return std::nullopt;
  const auto h = number(0, 2, 24);
  const auto m = number(3, 2, 60);
  const auto s = number(6, 2, 60);
  std::optional<int> c = 0;
  if (text.size() == 11) c = text[8] == '.' ? number(9, 2, 100) : std::nullopt;
  if (!h || !m || !s || !c) return std::nullopt;
  return static_cast<std::uint32_t>(((*h * 60 + *m) * 60 + *s) * 100 + *c);
}

std::string clock_text(std::uint32_t centiseconds) {
  std::array<char, 16> text{};
  const std::uint32_t seconds = centiseconds / 100;
  std::snprintf(text.data(), text.size(), "%02u:%02u:%02u.%02u", seconds / 3600 % 100,
                seconds / 60 % 60, seconds % 60, centiseconds % 100);
  return text.data();
}

std::uint64_t screen_digest(const Display& display) {
  // 64-bit FNV-1a over the visible bytes, then the palette.
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](std::uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  for (std::uint32_t i = 0; i < visible_bytes; ++i) mix(load_byte(display.framebuffer.bytes[i]));
  for (const std::uint8_t c : display.palette.components) mix(load_byte(c));
  return h;
}

std::string digest_text(std::uint64_t digest) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(digest));
  return text.data();
}

}  // namespace recording
