// voldram: the game in a window.

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "checker/picture_check.h"
#include "hosts/sdl/message_box.h"
#include "hosts/sdl/options.h"
#include "hosts/sdl/recording_files.h"
#include "hosts/sdl/settings.h"
#include "hosts/sdl/system.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/window_title.h"
#include "main.h"
#include "platform/durable_file.h"
#include "platform/machine.h"
#include "platform/picture_folder.h"
#include "recording/kept_games.h"

namespace {

using namespace hosts::sdl;
using platform::choose_picture_folder;
using platform::looked_line;
using platform::path_from_utf8;
using platform::PictureFolderChoice;
using platform::utf8_of;
namespace fs = std::filesystem;

constexpr int usage_status = 2;

int usage_error(const std::string& line) {
  show_program_text(line + "\n" + usage_text(), true, line + "\n" + usage_text(UsageLayout::lines));
  return usage_status;
}

// The executable's folder, or empty where SDL cannot tell.
fs::path executable_dir() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return {};
  fs::path dir = path_from_utf8(base).parent_path();  // the path ends in a separator
  SDL_free(base);
  return dir;
}

// --check-pictures: the checker's lines on standard output, with no window
// and no video driver; 0 when the game can be played through with the
// folder, 1 when a picture would end it.
int check_pictures(const std::string& dir) {
  std::error_code ec;
  const fs::path folder = path_from_utf8(dir);
  if (!fs::is_directory(folder, ec)) {
    return usage_error("voldram: --check-pictures: no folder " + dir);
  }
  fs::current_path(folder, ec);
  if (ec) return usage_error("voldram: --check-pictures: cannot use " + dir + ": " + ec.message());
  const checker::CheckReport report = checker::check_pictures(dir);
  std::string text;
  for (const std::string& line : report.lines) text += line + "\n";
  show_program_text(text, false);
  return report.playable ? 0 : 1;
}

// Reduced flashing from the settings file (or --calm for this run, or the
// recording to replay), and on the first start the flashing warning: kept
// as given once the player has closed its box or answered its note.
void start_with_settings(WindowStart& start, bool calm_option) {
  const fs::path file = settings_path(system_config_folder());
  auto settings = std::make_shared<Settings>(load_settings(file));
  auto save = [file](const Settings& s) {
    std::string error;
    if (!save_settings(file, s, error)) {
      report_failure(not_saved_title,
                     "voldram: cannot keep the settings in " + utf8_of(file) + ": " + error);
    }
  };
  if (!settings->warned) {
    start.first_note = flashing_note;
    if (show_info_box(flashing_title, flashing_warning)) {
      settings->warned = true;
      save(*settings);
    } else {
      start.held_note = flashing_held_note;
      start.held_note_seen = [settings, save] {
        settings->warned = true;
        save(*settings);
      };
    }
  }
  start.calm = calm_option || settings->calm || start.recording.replay_calm;
  start.calm_switched = [settings, save](bool calm) {
    settings->calm = calm;
    save(*settings);
  };
}

// A recording dropped onto the program, which the system passes as the only
// argument: a plain file, or a name ending in ".rec" whether or not it is
// there, is taken as a recording to replay, so that one that cannot be
// played, or is missing, says why.
std::vector<std::string_view> with_dropped_file(std::vector<std::string_view> args) {
  if (args.size() != 1 || args[0].empty() || args[0].starts_with("-")) return args;
  std::error_code ec;
  const fs::path path = path_from_utf8(args[0]);
  std::string extension = utf8_of(path.extension());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!fs::is_regular_file(path, ec) && (extension != ".rec" || fs::is_directory(path, ec))) {
    return args;
  }
  return {"--replay", args[0]};
}

// --narrate where its lines reach no one (started from a menu): the player
// is told where they go and how to hear them, and the game starts.
void tell_where_narration_goes() {
  if (stdout_is_read()) return;
  show_info_box(narration_title, std::string("The narration goes to standard output, which nothing "
                                             "reads when the game is started from a menu. ") +
                                     std::string(narration_advice()));
}

// --games: the kept games, newest first, numbered, one a line; then the
// files set aside.
int list_games() {
  const fs::path folder = kept_games_folder();
  const std::vector<recording::KeptEntry> games = recording::list_kept_games(folder);
  const std::vector<fs::path> aside = recording::set_aside_files(folder);
  std::string text;
  bool going = false;
  for (std::size_t i = 0; i < games.size(); ++i) {
    text += recording::kept_game_line(games[i], i + 1) + "\n";
    going = going || (!games[i].text.ended && games[i].unreadable.empty());
  }
  if (going) text += "voldram --continue N goes on with game N where it stopped.\n";
  if (!aside.empty()) {
    text +=
        "Set aside, as they could not go on (rename one back to its name without\n"
        ".set-aside to try it again):\n";
    for (const fs::path& file : aside) text += "  " + utf8_of(file) + "\n";
  }
  if (games.empty() && aside.empty()) text = "no games kept in " + utf8_of(folder) + "\n";
  show_program_text(text, false);
  return 0;
}

// A kept game opened to go on, with the line it needs when it does not
// play again here after all.
std::optional<recording::GoingOn> open_kept(const recording::KeptChoice& choice, std::string& why) {
  recording::OpenRefusal refusal = recording::OpenRefusal::none;
  std::optional<recording::FoundGame> found =
      recording::open_game_to_go_on(choice.file, refusal, why);
  if (!found) {
    if (refusal == recording::OpenRefusal::damaged)
      std::fprintf(stderr, "voldram: %s\n", why.c_str());
    return std::nullopt;
  }
  recording::GoingOn game;
  game.events = std::move(found->events);
  game.file = found->stream;
  game.calm = found->calm;
  game.with = choice.with;
  game.began = recording::kept_game_began(found->file);
  const fs::path file = found->file;
  game.refused = [file](const std::string& what) {
    const fs::path moved = recording::set_aside(file);
    std::string line =
        recording::set_aside_line(file, moved, "it does not play again here: " + what) +
        "; a new game begins";
    std::fprintf(stderr, "voldram: %s\n", line.c_str());
    return line;
  };
  return game;
}

bool is_number(std::string_view word) {
  return !word.empty() && word.size() < 6 &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// --continue N or FILE: that kept game, or why not (a usage error's line).
std::optional<recording::KeptChoice> chosen_game(const fs::path& folder, const std::string& which,
                                                 const recording::PicturesPlayed& here,
                                                 std::string& error) {
  recording::KeptEntry entry;
  std::size_t number = 0;
  if (is_number(which)) {
    const std::vector<recording::KeptEntry> games = recording::list_kept_games(folder);
    number = static_cast<std::size_t>(std::stoi(which));
    if (number == 0 || number > games.size()) {
      error = "voldram: --continue " + which + ": no kept game " + which +
              " (voldram --games lists them)";
      return std::nullopt;
    }
    entry = games[number - 1];
  } else {
    std::error_code ec;
    if (!fs::is_regular_file(path_from_utf8(which), ec)) {
      error = "voldram: --continue: no kept game " + which;
      return std::nullopt;
    }
    entry = recording::read_kept_entry(path_from_utf8(which));
  }
  std::vector<std::string> lines;
  bool held = false;
  std::optional<recording::KeptChoice> choice =
      recording::examine_kept_game(entry, number, here, lines, held);
  const std::string named = "voldram: --continue " + which + ": ";
  if (!choice) {
    if (!lines.empty()) {
      error = named + lines.front();
    } else if (entry.text.ended) {
      error = named + "that game has ended (" + entry.text.outcome + ")";
    } else {
      error = named + "that game never reached a battle: there is nothing to go on with";
    }
  } else if (!choice->needs.empty()) {
    error = named + recording::choice_name(*choice) + " cannot go on here: " + choice->needs;
    choice.reset();
  }
  return choice;
}

// Every game played is kept in the player's folder, the newest 20 that
// reached a battle; the last of those that has not ended goes on at once
// (--continue) or is offered at the title, and F5 steps through the rest.
// Lines about kept files set aside or left go to standard error. A usage
// error's status, or nothing.
std::optional<int> start_keeping(WindowStart& start, const Options& options) {
  const fs::path folder = kept_games_folder();
  const std::string where = folder.empty() ? std::string("no folder for it is known")
                                           : "cannot write in " + utf8_of(folder);
  start.kept.not_kept = "this game is not being kept: " + where;
  std::error_code ec;
  start.kept.here = {utf8_of(fs::current_path(ec)), start.pack};
  if (start.recording.record || folder.empty()) return std::nullopt;
  auto made = std::make_shared<fs::path>();
  start.kept.create = [folder, made]() -> std::FILE* {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string name =
        recording::kept_file_name(local_time(std::time(nullptr)), process_id());
    std::FILE* file = platform::open_path(folder / name, "wb", true);
    if (file && !platform::lock_file(file)) {
      std::fclose(file);
      file = nullptr;
    }
    if (!file) return nullptr;
    *made = folder / name;
    recording::prune_kept_games(folder, recording::kept_games_limit);
    return file;
  };
  start.kept.forget = [made] {
    std::error_code ec;
    if (!made->empty()) fs::remove(*made, ec);
  };
  start.kept.open = open_kept;
  if (start.recording.replay) return std::nullopt;
  if (options.go_on && !options.go_on_with.empty()) {
    std::string error;
    const std::optional<recording::KeptChoice> choice =
        chosen_game(folder, options.go_on_with, start.kept.here, error);
    std::string why;
    std::optional<recording::GoingOn> game;
    if (choice) game = open_kept(*choice, why);
    if (choice && !game) error = "voldram: --continue " + options.go_on_with + ": " + why;
    if (!game) {
      // Not a usage error: the player named a game that cannot go on here.
      show_program_text(error + "\n", true);
      return usage_status;
    }
    start.calm = game->calm;
    start.kept.go_on = std::move(game);
    return std::nullopt;
  }
  recording::KeptSurvey survey = recording::survey_kept_games(folder, start.kept.here);
  for (const std::string& line : survey.lines) std::fprintf(stderr, "voldram: %s\n", line.c_str());
  if (!survey.lines.empty()) start.kept.note = survey.lines.front();
  // The newest game that needs other pictures, when it would have been offered.
  const recording::KeptChoice* needing = nullptr;
  for (const recording::KeptChoice& game : survey.games) {
    if (game.needs.empty()) {
      start.kept.offers.push_back(game);
    } else if (start.kept.offers.empty() && !needing) {
      needing = &game;
    }
  }
  if (needing) {
    const std::string line =
        recording::choice_name(*needing) + " cannot go on here: " + needing->needs;
    std::fprintf(stderr, "voldram: %s\n", line.c_str());
    start.kept.note = line;
  }
  if (!options.go_on) return std::nullopt;
  while (!start.kept.offers.empty()) {
    std::string why;
    std::optional<recording::GoingOn> game = open_kept(start.kept.offers.front(), why);
    const recording::KeptChoice choice = start.kept.offers.front();
    start.kept.offers.erase(start.kept.offers.begin());
    if (game) {
      start.calm = game->calm;
      start.kept.go_on = std::move(game);
      return std::nullopt;
    }
    std::fprintf(stderr, "voldram: %s cannot go on: %s\n", recording::choice_name(choice).c_str(),
                 why.c_str());
  }
  if (!needing) {
    std::fprintf(stderr, "voldram: %s: a new game begins\n",
                 survey.held > 0 ? "the last game is being played in another window"
                                 : "no game to continue");
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  let_large_writes_fail();
  const std::vector<std::string_view> args =
      with_dropped_file(std::vector<std::string_view>(argv + 1, argv + argc));
  const ParsedOptions parsed = parse_options(args);
  switch (parsed.outcome) {
    case OptionsOutcome::help:
      show_program_text(usage_text(), false, usage_text(UsageLayout::lines));
      return 0;
    case OptionsOutcome::version:
      show_program_text("voldram " VOLDRAM_VERSION "\n", false);
      return 0;
    case OptionsOutcome::error: return usage_error(parsed.error);
    case OptionsOutcome::play: break;
  }
  const Options& options = parsed.options;
  if (!options.check.empty()) return check_pictures(options.check);
  if (options.games) return list_games();
  if (options.go_on && (!options.record.empty() || !options.replay.empty())) {
    return usage_error("voldram: --continue goes with neither --record nor --replay");
  }
  // The pack's folder, absolute: the pictures' folder becomes current below.
  std::string pack;
  if (!options.pack.empty()) {
    std::error_code ec;
    const fs::path folder = path_from_utf8(options.pack);
    if (!fs::is_directory(folder, ec))
      return usage_error("voldram: --pack: no folder " + options.pack);
    pack = utf8_of(fs::weakly_canonical(fs::absolute(folder, ec), ec));
  }
  // Read or made before the window opens, so that a bad file says so at once.
  auto recording = open_recording(options.record, options.replay);
  if (!recording) return usage_status;
  if (recording->status != 0) return recording->status;

  std::error_code ec;
  const PictureFolderChoice pictures =
      choose_picture_folder(options.pictures, fs::current_path(ec), executable_dir(),
                            installed_pictures(VOLDRAM_INSTALLED_PICTURES));
  if (!pictures.folder.empty()) fs::current_path(pictures.folder, ec);
  if (ec) {
    report_start_failure("voldram: cannot use the pictures folder " + utf8_of(pictures.folder) +
                         ": " + ec.message());
    return usage_status;
  }
  const std::string looked = pictures.found ? std::string() : looked_line(pictures);
  const std::string folder = utf8_of(fs::current_path(ec));
  if (options.narrate) tell_where_narration_goes();
  // A player without a terminal would see only "File Not Found" screens.
  if (!looked.empty()) {
    show_error_box(no_pictures_title, looked + "\n\n" + std::string(no_pictures_advice()));
  }

  WindowStart start;
  start.fullscreen = options.fullscreen;
  start.start_note = recording->said;
  start.recording = std::move(*recording);
  start.narrate = options.narrate;
  start.notes = options.notes;
  start.pack = pack;
  start.picture_folders = pack.empty() ? folder : pack + " nor in " + folder;
  start_with_settings(start, options.calm);
  if (const std::optional<int> status = start_keeping(start, options)) return *status;
  run_window_host(
      [&looked](platform::Machine& m) {
        // Said once the window is there: with no display, that is all there is to say.
        if (!looked.empty()) {
          m.host.report(looked);
          m.host.report(no_pictures_advice());
        }
        run_program(m);
      },
      {}, start);
}
