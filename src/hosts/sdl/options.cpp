#include "hosts/sdl/options.h"

#include <algorithm>
#include <array>

namespace hosts::sdl {

namespace {

enum class Kind {
  help,
  version,
  fullscreen,
  calm,
  narrate,
  no_notes,
  pictures,
  pack,
  check,
  record,
  replay,
  go_on,
  games
};

struct OptionRow {
  std::string_view name;
  Kind kind;
  std::string_view argument;  // empty for a switch
  std::string_view help;
  bool optional = false;  // the argument may be left out (never given as the next word
                          // when that word is an option)
};

constexpr std::array option_table{
    OptionRow{"--help", Kind::help, "", "show this help and exit"},
    OptionRow{"--version", Kind::version, "", "show the version and exit"},
    OptionRow{"--fullscreen", Kind::fullscreen, "", "start full screen"},
    OptionRow{"--pictures", Kind::pictures, "DIR", "read the pictures from DIR"},
    OptionRow{"--pack", Kind::pack, "DIR", "play with DIR's pictures in place of the game's own"},
    OptionRow{"--check-pictures", Kind::check, "DIR",
              "say what the game would make of DIR's pictures, and exit"},
    OptionRow{"--calm", Kind::calm, "", "no more than three full-screen flashes a second"},
    OptionRow{"--narrate", Kind::narrate, "",
              "say each picture and the text on the screen on standard output"},
    OptionRow{"--no-notes", Kind::no_notes, "",
              "no notes over the picture, for recording videos (the title still says them)"},
    OptionRow{"--record", Kind::record, "FILE", "write the game as it is played to FILE"},
    OptionRow{"--replay", Kind::replay, "FILE", "play the recording FILE back in the window"},
    OptionRow{"--continue", Kind::go_on, "[N|FILE]",
              "go on with the last kept game, game N of --games, or FILE", true},
    OptionRow{"--games", Kind::games, "", "list the games kept, numbered, and exit"},
};

ParsedOptions failure(std::string line) {
  ParsedOptions parsed;
  parsed.outcome = OptionsOutcome::error;
  parsed.error = std::move(line);
  return parsed;
}

}  // namespace

ParsedOptions parse_options(std::span<const std::string_view> args) {
  ParsedOptions parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const OptionRow* row = nullptr;
    for (const OptionRow& s : option_table) {
      if (s.name == name) row = &s;
    }
    if (!row) {
      return failure("voldram: unknown option '" + std::string(word) + "'");
    }
    std::string value;
    if (row->optional) {
      if (equals != std::string_view::npos) {
        value = std::string(word.substr(equals + 1));
      } else if (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
        value = std::string(args[++i]);
      }
    } else if (row->argument.empty()) {
      if (equals != std::string_view::npos) {
        return failure("voldram: option '" + std::string(name) + "' takes no argument");
      }
    } else if (equals != std::string_view::npos) {
      value = std::string(word.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      value = std::string(args[++i]);
    }
    if (!row->argument.empty() && !row->optional && value.empty()) {
      return failure("voldram: option '" + std::string(name) + "' needs an argument " +
                     std::string(row->argument));
    }
    switch (row->kind) {
      case Kind::help: parsed.outcome = OptionsOutcome::help; return parsed;
      case Kind::version: parsed.outcome = OptionsOutcome::version; return parsed;
      case Kind::fullscreen: parsed.options.fullscreen = true; break;
      case Kind::calm: parsed.options.calm = true; break;
      case Kind::narrate: parsed.options.narrate = true; break;
      case Kind::no_notes: parsed.options.notes = false; break;
      case Kind::pictures: parsed.options.pictures = value; break;
      case Kind::pack: parsed.options.pack = value; break;
      case Kind::check: parsed.options.check = value; break;
      case Kind::record: parsed.options.record = value; break;
      case Kind::replay: parsed.options.replay = value; break;
      case Kind::go_on:
        parsed.options.go_on = true;
        parsed.options.go_on_with = value;
        break;
      case Kind::games: parsed.options.games = true; break;
    }
  }
  return parsed;
}

std::string usage_text(UsageLayout layout) {
  std::string text =
      "Usage: voldram [OPTION]...\nA turn-based battle game: a tank and a cannon "
      "through four stages.\n\n";
  // The help column starts past the longest option and its argument.
  std::size_t width = 0;
  for (const OptionRow& s : option_table) {
    width =
        std::max(width, 2 + s.name.size() + (s.argument.empty() ? 0 : 1 + s.argument.size()) + 2);
  }
  for (const OptionRow& s : option_table) {
    std::string left = "  " + std::string(s.name);
    if (!s.argument.empty()) left += " " + std::string(s.argument);
    if (layout == UsageLayout::columns) {
      left.resize(width, ' ');
    } else {
      left = left.substr(2) + ": ";
    }
    text += left + std::string(s.help) + "\n";
  }
  text +=
      "\nIn the window: F9 reduced flashing on and off, F11 or Alt+Enter full screen,\n"
      "F12 a screenshot into the pictures folder, F2 the narration's screen again,\n"
      "F5 the kept game offered at the title (again: the next), or take over a replay.\n";
  return text;
}

}  // namespace hosts::sdl
