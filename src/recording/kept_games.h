#pragma once
// The folder of kept games: one recording a game, named by when it began,
// the newest 20 kept; a kept file that cannot go on set aside, never removed.

#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/keeper.h"
#include "recording/script.h"

namespace recording {

inline constexpr std::size_t kept_games_limit = 20;

// "game-20270102-231504-4711.rec": when the game began and the process's
// id, so that two games at once never share a name.
std::string kept_file_name(const std::tm& local, long process_id);

// When the kept game in `file` began, by its name: "23:15", or empty.
std::string kept_game_began(const std::filesystem::path& file);

// The folder's kept games, newest first.
struct KeptEntry {
  std::filesystem::path file;
  std::string when;  // "2027-01-02 23:15:04", from the name
  KeptText text;
};
std::vector<KeptEntry> list_kept_games(const std::filesystem::path& folder);

// One line of `voldram --games`: when, the stage reached, how it ended, the file.
std::string kept_game_line(const KeptEntry& entry);

// Removes the oldest kept games past `keep` (set-aside files stay).
void prune_kept_games(const std::filesystem::path& folder, std::size_t keep);

// Renames a kept file that cannot go on to a name of its own ("....rec.set-aside",
// then ".set-aside-2" and on): the new name, or empty when it could not be moved.
std::filesystem::path set_aside(const std::filesystem::path& file);

// The newest kept game that has not ended and that no other process is
// playing, open to go on: its events, its file locked and cut to its last
// whole line. A damaged one is set aside and `refused` says so in one line,
// and the next is looked at.
struct FoundGame {
  std::filesystem::path file;
  std::deque<ScriptEvent> events;
  std::FILE* stream = nullptr;
  bool calm = false;  // made with reduced flashing
};
std::optional<FoundGame> find_game_to_go_on(const std::filesystem::path& folder,
                                            std::vector<std::string>& refused);

// The line for a kept game set aside: "the kept game FILE cannot go on
// (WHY); it is kept as NEW".
std::string set_aside_line(const std::filesystem::path& file, const std::filesystem::path& moved,
                           std::string_view why);

}  // namespace recording
