// The folder of kept games: which one goes on, what is set aside and why,
// the list, and the newest 20 kept.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/durable_file.h"
#include "recording/heading.h"
#include "recording/kept_games.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;
using namespace recording;

namespace {

struct Folder {
  fs::path put(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return path / name;
  }
  ScratchFolder scratch{"voldram-kept-"};
  const fs::path& path = scratch.path;
};

const std::string head =
    "# Voldram " VOLDRAM_VERSION " recording\nformat 2 Voldram " VOLDRAM_VERSION "\n";
const std::string going = head + "file 2f016a7320d685cd intro1.gif\nscreen 9a8d4095455a232a\n";

TEST(KeptGames, TheNewestUnendedGameGoesOnAndABadOneIsSetAside) {
  struct Case {
    const char* name;
    std::string newest;  // the newest kept file; an older sound one lies under it
    bool set_aside;      // the newest is set aside, with a line saying why
    const char* why;
  };
  const std::vector<Case> cases{
      {"a game going on", going + "key Spa", false, ""},
      {"an ended game", going + "key Space\n# exit 0\n", false, ""},
      {"a damaged one", head + "screen 12345\n", true, "it is damaged"},
      {"another version's", "format 2 Voldram 0.9\nscreen 9a8d4095455a232a\n", true,
       "it was played with Voldram 0.9"},
      {"a newer format", "format 9 Voldram 7.0\nscreen 9a8d4095455a232a\n", true,
       "it was played with Voldram 7.0"},
      {"nothing in it", "", true, "it is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Folder folder;
    const fs::path older = folder.put("game-20270101-100000-7.rec", going);
    const fs::path newest = folder.put("game-20270102-100000-7.rec", c.newest);
    std::vector<std::string> refused;
    const auto found = find_game_to_go_on(folder.path, refused);
    ASSERT_TRUE(found);
    std::fclose(found->stream);
    const bool newest_ended = c.newest.find("# exit") != std::string::npos;
    EXPECT_EQ(found->file, c.set_aside || newest_ended ? older : newest);
    ASSERT_EQ(refused.size(), c.set_aside ? 1u : 0u);
    if (c.set_aside) {
      EXPECT_NE(refused[0].find(c.why), std::string::npos) << refused[0];
      // Never removed: kept under a new name, bytes and all.
      EXPECT_FALSE(fs::exists(newest));
      EXPECT_EQ(read_text(newest.string() + ".set-aside"), c.newest);
      EXPECT_NE(refused[0].find("it is kept as " + newest.string() + ".set-aside"),
                std::string::npos);
    }
  }
}

TEST(KeptGames, ATornLastLineIsCutAway) {
  const Folder folder;
  const fs::path file = folder.put("game-20270102-100000-7.rec", going + "key Spa");
  std::vector<std::string> refused;
  const auto found = find_game_to_go_on(folder.path, refused);
  ASSERT_TRUE(found);
  std::fputs("key Space\n", found->stream);
  std::fclose(found->stream);
  EXPECT_EQ(read_text(file), going + "key Space\n");
}

TEST(KeptGames, AGamePlayedElsewhereIsNotOffered) {
  const Folder folder;
  const fs::path file = folder.put("game-20270102-100000-7.rec", going);
  std::FILE* other = platform::open_path(file, "r+b");
  ASSERT_TRUE(other);
  ASSERT_TRUE(platform::lock_file(other));
  std::vector<std::string> refused;
  EXPECT_FALSE(find_game_to_go_on(folder.path, refused));
  std::fclose(other);
  const auto found = find_game_to_go_on(folder.path, refused);
  ASSERT_TRUE(found);
  std::fclose(found->stream);
  EXPECT_TRUE(refused.empty());
}

TEST(KeptGames, TwoGamesAtOnceNeverShareAFile) {
  const Folder folder;
  const fs::path file = folder.path / "game-20270102-100000-7.rec";
  std::FILE* first = platform::open_path(file, "wb", true);
  ASSERT_TRUE(first);
  EXPECT_FALSE(platform::open_path(file, "wb", true));
  std::fclose(first);
}

TEST(KeptGames, TheNewestTwentyAreKeptAndListed) {
  const Folder folder;
  for (int i = 10; i < 35; ++i) {
    folder.put("game-202701" + std::to_string(i - 9 + 10) + "-1200" + std::to_string(i) + "-7.rec",
               i == 34 ? going : going + "# exit 0\n");
  }
  folder.put("game-20260101-120000-7.rec.set-aside", "damaged");
  prune_kept_games(folder.path, kept_games_limit);
  const std::vector<KeptEntry> kept = list_kept_games(folder.path);
  ASSERT_EQ(kept.size(), kept_games_limit);
  EXPECT_EQ(kept.front().file.filename(), "game-20270135-120034-7.rec");
  EXPECT_EQ(kept.back().file.filename(), "game-20270116-120015-7.rec");
  EXPECT_TRUE(fs::exists(folder.path / "game-20260101-120000-7.rec.set-aside"));
  EXPECT_EQ(kept_game_line(kept.front()),
            "2027-01-35 12:00:34  before stage 1, not ended  " + kept.front().file.string());
  EXPECT_NE(kept_game_line(kept.back()).find("before stage 1, break"), std::string::npos);
}

}  // namespace

namespace {

// When a kept game began, for the line that says it goes on: from the
// window's file name, and from the heading the page's file begins with.
TEST(KeptGames, WhenAGameBeganIsReadFromItsNameOrItsHeading) {
  std::tm local{};
  local.tm_year = 127;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 13;
  local.tm_min = 7;
  local.tm_sec = 45;
  EXPECT_EQ(kept_game_began(kept_file_name(local, 4711)), "13:07");
  EXPECT_EQ(kept_game_began("elsewhere/game-20270102-231504-1.rec"), "23:15");
  EXPECT_EQ(kept_game_began("game.rec"), "");
  for (const bool calm : {false, true}) {
    EXPECT_EQ(heading_began(recording_heading(local, "on the page", calm)), "13:07");
    EXPECT_EQ(heading_began(recording_heading(local, "", calm)), "13:07");
  }
  EXPECT_EQ(heading_began("Voldram 1.0 recording"), "");
}

}  // namespace
