#include "recording/script.h"

#include "recording/heading.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <system_error>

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

// How much of a bad line or name an error shows.
constexpr std::size_t shown_length = 60;

std::optional<std::uint64_t> parse_digest(std::string_view text) {
  std::uint64_t digest = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), digest, 16);
  if (text.size() != 16 || ec != std::errc{} || end != text.data() + text.size()) return {};
  return digest;
}

bool printable(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) return false;
  }
  return true;
}

// A `format` line: the format is one this program reads, and the program
// named after it is printable text.
bool parse_format(const std::string& arg, ScriptError& error) {
  const auto blank = arg.find(' ');
  const std::string number = arg.substr(0, blank);
  int format = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), format);
  if (number.empty() || ec != std::errc{} || end != number.data() + number.size() || format < 1 ||
      !printable(arg)) {
    error.what = "format needs a number and the program that made the recording";
    return false;
  }
  if (format > recording_format) {
    // The number without its leading zeros and the program cut short (the
    // quoted line shows more of it), so that a long line makes a short message.
    constexpr std::size_t shown_program = 20;
    std::string made_by = blank == std::string::npos ? "" : arg.substr(blank + 1);
    if (made_by.size() > shown_program) made_by = made_by.substr(0, shown_program) + "...";
    error.what = "the recording is of format " + std::to_string(format) +
                 ", newer than this program plays (" + std::to_string(recording_format) + ")" +
                 (made_by.empty() ? "" : ": it was made by " + made_by);
    error.newer_format = true;
    return false;
  }
  return true;
}

bool parse_line(const std::string& line, std::deque<ScriptEvent>& events, std::string& what) {
  const auto blank = line.find(' ');
  const std::string verb = line.substr(0, blank);
  const std::string arg = blank == std::string::npos ? "" : line.substr(blank + 1);
  if (verb == "key") {
    const auto press = press_from_name(arg);
    if (!press) {
      what = arg.empty() ? "key needs a name" : "unknown key name " + quoted_text(arg);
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
      what = arg.empty() ? "ahead needs a key name" : "unknown key name " + quoted_text(arg);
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
    const auto digest = parse_digest(arg);
    if (!digest) {
      what = "screen needs 16 hexadecimal digits";
      return false;
    }
    events.push_back(event(EventKind::screen, "", {}, *digest));
    return true;
  }
  if (verb == "file") {
    const auto blank_after = arg.find(' ');
    const std::string digest_field = arg.substr(0, blank_after);
    const std::string name = blank_after == std::string::npos ? "" : arg.substr(blank_after + 1);
    const bool missing = digest_field == "missing";
    const auto digest = missing ? std::optional<std::uint64_t>(0) : parse_digest(digest_field);
    if (!digest || name.empty() || !printable(name)) {
      what = "file needs 16 hexadecimal digits or \"missing\", then the file's name";
      return false;
    }
    events.push_back(event(EventKind::file, name, {}, *digest));
    events.back().missing = missing;
    return true;
  }
  what = "unknown event " + quoted_text(verb);
  return false;
}

// One line of at most max_line_length bytes from `text` at `at`, without its
// end of line. False at the end of the text; a longer line is cut there and
// `too_long` raised.
bool read_line(std::string_view text, std::size_t& at, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  if (at >= text.size()) return false;
  const std::size_t end = std::min(text.find('\n', at), text.size());
  if (end - at > max_line_length) {
    line.assign(text.substr(at, max_line_length));
    at += max_line_length;
    too_long = true;
    return true;
  }
  line.assign(text.substr(at, end - at));
  at = end == text.size() ? end : end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

std::optional<std::deque<ScriptEvent>> parse_script(std::string_view text, ScriptError& error,
                                                    bool* made_calm) {
  std::deque<ScriptEvent> events;
  std::string line;
  // The byte order mark that Windows editors put before a file's text.
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  bool too_long = false;
  int number = 0;
  const auto fail = [&](std::string what) {
    error = ScriptError{number, line, std::move(what)};
    return std::nullopt;
  };
  while (read_line(text, at, line, too_long)) {
    ++number;
    if (number == 1 && made_calm) *made_calm = heading_says_calm(line);
    if (too_long) {
      return fail("the line goes on past " + std::to_string(max_line_length) + " characters");
    }
    if (at > max_script_bytes) {
      return fail("the script goes on past " + std::to_string(max_script_bytes >> 20) + " MiB");
    }
    // A line of blanks alone is a blank line too.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    if (line.starts_with("format ") || line == "format") {
      if (!events.empty()) return fail("format stands before every event");
      ScriptError format_error{number, line, ""};
      if (!parse_format(line.size() > 7 ? line.substr(7) : "", format_error)) {
        error = format_error;
        return std::nullopt;
      }
      continue;
    }
    std::string what;
    const std::size_t before = events.size();
    if (!parse_line(line, events, what)) return fail(what);
    if (events.size() > max_events) {
      return fail("the script holds more than " + std::to_string(max_events) + " events");
    }
    const auto shared = std::make_shared<const std::string>(line);
    for (std::size_t i = before; i < events.size(); ++i) {
      events[i].line_number = number;
      events[i].line = shared;
    }
  }
  return events;
}

std::optional<std::deque<ScriptEvent>> parse_recording(std::string_view text, ScriptError& error,
                                                       bool* made_calm) {
  auto events = parse_script(text, error, made_calm);
  if (events && events->empty()) {
    error = ScriptError{0, "", "holds no events, not a recording"};
    return std::nullopt;
  }
  return events;
}

std::string read_bounded_script(const std::function<std::size_t(char*, std::size_t)>& read_some) {
  std::string text;
  std::array<char, 64 * 1024> chunk{};
  while (text.size() <= max_script_bytes) {
    const std::size_t want =
        std::min<std::size_t>(chunk.size(), max_script_bytes + 1 - text.size());
    const std::size_t got = read_some(chunk.data(), want);
    text.append(chunk.data(), got);
    if (got < want) break;
  }
  return text;
}

std::string read_script_text(std::FILE* in) {
  if (in == nullptr) return {};
  return read_bounded_script(
      [in](char* buffer, std::size_t n) { return std::fread(buffer, 1, n, in); });
}

std::string error_text(const ScriptError& error) {
  if (error.line_number == 0) return error.what;
  return "line " + std::to_string(error.line_number) + ": " + quoted_text(error.line) + ": " +
         error.what;
}

namespace {

// The length of the UTF-8 sequence of one character at `at`, or 0 where the
// bytes there are no character's (a stray continuation byte, an overlong
// form, a cut-off sequence) or a control character's.
std::size_t character_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return (lead < 32 || lead == 127) ? 0 : 1;
  const std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                                                           : 0;
  if (length == 0 || at + length > text.size()) return 0;
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if ((c & 0xC0) != 0x80) return 0;
    code = code << 6 | (c & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool c1_control = code >= 0x80 && code < 0xA0;
  if (overlong || surrogate || c1_control || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string quoted_text(std::string_view text) {
  std::string q = "\"";
  std::size_t at = 0;
  std::size_t shown = 0;  // characters
  std::size_t width = 0;  // as they show: an escape takes four places
  while (at < text.size() && width < shown_length) {
    const std::size_t length = character_length(text, at);
    if (length == 0) {
      std::array<char, 5> hex{};
      std::snprintf(hex.data(), hex.size(), "\\x%02x", static_cast<unsigned char>(text[at]));
      q += hex.data();
      ++at;
      width += 4;
    } else {
      q += text.substr(at, length);
      at += length;
      ++width;
    }
    ++shown;
  }
  if (at < text.size()) {
    std::size_t characters = shown;
    while (at < text.size()) {
      at += std::max<std::size_t>(1, character_length(text, at));
      ++characters;
    }
    return q + "...\" (" + std::to_string(characters) + " characters)";
  }
  return q + '"';
}

std::string where(const ScriptEvent& event) {
  return "line " + std::to_string(event.line_number) + ": " +
         quoted_text(event.line ? *event.line : "");
}

std::uint64_t digest_bytes(std::uint64_t digest, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    digest ^= bytes[i];
    digest *= 1099511628211ull;
  }
  return digest;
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
  std::uint64_t h = digest_start;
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
