#pragma once
// The folder of kept games: one recording a game, named by when it began.
// Only a game that has reached a battle is worth going on with: such games
// are offered, newest first, and the newest 20 of them kept; an empty one
// (a stray key at the title) never takes the offer, and goes. A kept file
// that cannot be read again is set aside, never removed; one played with
// other pictures stays as it is, and says what it needs.

#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/heading.h"
#include "recording/keeper.h"
#include "recording/script.h"

namespace recording {

inline constexpr std::size_t kept_games_limit = 20;

// "game-20270102-231504-4711.rec": when the game began and the process's
// id, so that two games at once never share a name.
std::string kept_file_name(const std::tm& local, long process_id);

// When the kept game in `file` began, by its name: "23:15", or empty.
std::string kept_game_began(const std::filesystem::path& file);

// The folder's kept games, newest first, numbered from 1 in that order.
struct KeptEntry {
  std::filesystem::path file;
  std::string when;  // "2027-01-02 23:15:04", from the name
  KeptText text;
  PicturesPlayed played;   // as its lines name them
  std::string unreadable;  // why it cannot be read; empty when it was read
};
std::vector<KeptEntry> list_kept_games(const std::filesystem::path& folder);
KeptEntry read_kept_entry(const std::filesystem::path& file);

// The files set aside in the folder, oldest name first.
std::vector<std::filesystem::path> set_aside_files(const std::filesystem::path& folder);

// One line of `voldram --games`: the number, when, the stage reached, how
// it ended, the pack, the file.
std::string kept_game_line(const KeptEntry& entry, std::size_t number);

// Keeps the newest `keep` games that reached a battle and removes the rest,
// with every game that never reached one; a file a process holds (a game
// being played) stays, and so do set-aside and unreadable files.
void prune_kept_games(const std::filesystem::path& folder, std::size_t keep);

// Renames a kept file that cannot go on to a name of its own ("....rec.set-aside",
// then ".set-aside-2" and on): the new name, or empty when it could not be moved.
std::filesystem::path set_aside(const std::filesystem::path& file);

// The line for a kept game set aside: "the kept game FILE cannot go on
// (WHY); it is kept as NEW".
std::string set_aside_line(const std::filesystem::path& file, const std::filesystem::path& moved,
                           std::string_view why);

// The first picture of `events` that reads otherwise with `pictures` (its
// name), or empty when every one reads as it was played.
std::string picture_differs(const std::deque<ScriptEvent>& events, const PicturesPlayed& pictures);

// A kept game that has not ended and has reached a battle.
struct KeptChoice {
  std::filesystem::path file;
  std::string when;
  int stage = 0;
  std::size_t number = 0;              // as `voldram --games` numbers it
  std::optional<PicturesPlayed> with;  // set: goes on with these, not this run's
  std::string needs;                   // not empty: why it cannot go on here, and how it can
};

// "the game of 2027-01-02 23:15, stage 2" (with its pack, when it has one).
std::string choice_name(const KeptChoice& choice);

// What the folder offers a run that plays with `here`: the games to go on
// with, newest first (those that need other pictures too, with what they
// need), and a line for each file that was set aside, cannot be read, or
// is being played by another process.
struct KeptSurvey {
  std::vector<KeptChoice> games;
  std::vector<std::string> lines;
  std::size_t held = 0;  // games another process is playing
};
KeptSurvey survey_kept_games(const std::filesystem::path& folder, const PicturesPlayed& here);

// One kept game looked at as the survey does (numbered `number`, 0 for a
// file named by its path): nothing
// for a game that has ended or never reached a battle, or one that cannot
// go on, which is set aside (damaged, another version's) or named (held,
// unreadable) in `lines`.
std::optional<KeptChoice> examine_kept_game(const KeptEntry& entry, std::size_t number,
                                            const PicturesPlayed& here,
                                            std::vector<std::string>& lines, bool& held);

// A kept game open to go on: its events, its file locked and cut to its
// last whole line.
struct FoundGame {
  std::filesystem::path file;
  std::deque<ScriptEvent> events;
  std::FILE* stream = nullptr;
  bool calm = false;  // made with reduced flashing
};
enum class OpenRefusal { none, held, unreadable, ended, damaged };
// Opens `file` to go on; on a refusal, `why` says it in a few words (and a
// damaged file is set aside, `why` naming where).
std::optional<FoundGame> open_game_to_go_on(const std::filesystem::path& file, OpenRefusal& refusal,
                                            std::string& why);

// The newest kept game that has reached a battle, has not ended and that no
// other process is playing, open to go on; a damaged one is set aside and
// `refused` says so in one line, and the next is looked at.
std::optional<FoundGame> find_game_to_go_on(const std::filesystem::path& folder,
                                            std::vector<std::string>& refused);

}  // namespace recording
