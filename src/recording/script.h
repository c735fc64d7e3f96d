#pragma once
// The event script: one event a line, as the headless runner plays it and
// the recorder writes it.
//   key NAME     one key press (see platform::press_from_name)
//   type TEXT    every character of TEXT as one press each, blanks included
//   ticks N      N clock ticks pass with no key
//   snap NAME    the screen is written to DIR/NAME.png
// A game recorded in the window adds events that must be met exactly where
// they stand; the game asking for anything else there stops the replay:
//   clock HH:MM:SS.CC  taken by the next reading of the time of day; in a
//                      script that has one, every reading takes one
//   ahead NAME         a key typed while the game was busy: it arrives as
//                      the next wait for a key begins, so it does not end it
//   timeout            a limited wait runs out here
//   screen DIGEST      the game waits for a key with this on the screen
//   file DIGEST NAME   the game opens the file NAME, whose bytes have this
//                      digest ("missing" when it could not be opened)
// A recording that holds file events begins with
//   format N PROGRAM   the recording's format and the program that made it
// and a replay refuses a format newer than its own. Blank lines and lines
// starting with # are skipped. Lines, events and the whole script are
// bounded (max_line_length, max_events, max_script_bytes).

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/keys.h"

namespace recording {

enum class EventKind : std::uint8_t { key, ticks, snap, clock, ahead, timeout, screen, file };

// The format this program writes and the newest it reads. Recordings with
// no format line are of format 1: they hold no file events.
inline constexpr int recording_format = 2;

// Bounds that keep a damaged or hostile script cheap to refuse.
inline constexpr std::size_t max_line_length = 4096;
inline constexpr std::size_t max_events = 500'000;
inline constexpr std::uintmax_t max_script_bytes = 16u << 20;

struct ScriptEvent {
  EventKind kind = EventKind::key;
  std::string name;  // the key as written (a blank as Space), the snapshot's or file's name
  platform::KeyPress press{};  // for key and ahead
  std::uint64_t ticks = 0;     // for ticks; the hundredths of the day for clock; the digest for
                               // screen and file
  bool missing = false;        // for file: the game could not open it (any digest is a digest)
  int line_number = 0;         // where it stands in the script, for a replay's complaint
  std::shared_ptr<const std::string> line;  // shared by the keys of one type line
};

struct ScriptError {
  int line_number = 0;  // 0: the script as a whole
  std::string line;
  std::string what;
  bool newer_format = false;  // a sound recording this program is too old to play
};

// Parses a whole script; on the first bad line returns nothing and fills
// `error`. Given `made_calm`, sets it when the first line is the heading of
// a recording made with reduced flashing, which plays back with it.
std::optional<std::deque<ScriptEvent>> parse_script(std::string_view text, ScriptError& error,
                                                    bool* made_calm = nullptr);

// parse_script for a recording: one that holds no events is refused.
std::optional<std::deque<ScriptEvent>> parse_recording(std::string_view text, ScriptError& error,
                                                       bool* made_calm = nullptr);

// What a source holds, read to its end but no further than one byte past
// the most a script may hold, so that the parser refuses a longer one.
// `read_some(buffer, n)` reads up to n bytes and gives how many it read;
// fewer than n is the end.
std::string read_bounded_script(const std::function<std::size_t(char*, std::size_t)>& read_some);

// read_bounded_script from a C stream.
std::string read_script_text(std::FILE* in);

// Reads and parses the recording in a file (script_file.cpp: file streams,
// which the page leaves out). Refuses what is not a plain file or a pipe,
// and a file that holds no events, as not a recording.
std::optional<std::deque<ScriptEvent>> read_script_file(const std::filesystem::path& path,
                                                        ScriptError& error,
                                                        bool* made_calm = nullptr);

// The error as one line: "line N: \"LINE\": what", or just what for the whole script.
std::string error_text(const ScriptError& error);

// `text` in double quotes, as the text it is: UTF-8 kept, control bytes and
// bytes of no character written as \xNN, and cut short, saying so, past a
// few dozen characters.
std::string quoted_text(std::string_view text);

// Where an event stands, for a replay's complaint: "line N: \"LINE\"".
std::string where(const ScriptEvent& event);

// 64-bit FNV-1a over bytes, going on from `digest`: what screen and file events hold.
inline constexpr std::uint64_t digest_start = 14695981039346656037ull;
std::uint64_t digest_bytes(std::uint64_t digest, const std::uint8_t* bytes, std::size_t count);

// "HH:MM:SS.CC" (hundredths optional) in hundredths since midnight, and back.
std::optional<std::uint32_t> parse_start_time(std::string_view text);
std::string clock_text(std::uint32_t centiseconds);

// What a screen event holds: a digest of the visible framebuffer and the
// palette, and its 16 hexadecimal digits.
std::uint64_t screen_digest(const platform::Display& display);
std::string digest_text(std::uint64_t digest);

}  // namespace recording
