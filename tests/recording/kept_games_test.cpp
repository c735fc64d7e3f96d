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
#include "recording/cues.h"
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
// A game at its first battle's command line, and one that never got there.
const std::string going = head +
                          "file 2f016a7320d685cd intro1.gif\nscreen 9a8d4095455a232a\n"
                          "key Space\nfile 3f016a7320d685cd battle1.gif\nscreen 9a8d4095455a232b\n";
const std::string empty_game = head + "file 2f016a7320d685cd intro1.gif\nscreen 9a8d4095455a232a\n";

TEST(KeptGames, TheNewestGameWithABattleGoesOnAndOnlyABadOneIsSetAside) {
  struct Case {
    const char* name;
    std::string newest;  // the newest kept file; an older game with a battle lies under it
    bool goes_on;        // the newest is the one to go on with
    const char* why;     // set aside, with a line saying why; empty: left as it is
  };
  const std::vector<Case> cases{
      {"a game going on", going + "key Spa", true, ""},
      {"an ended game", going + "key Space\n# exit 0\n", false, ""},
      // A stray key at the title never takes the offer, and is no damage.
      {"a game before its first battle", empty_game + "key Space\n", false, ""},
      {"nothing in it", "", false, ""},
      {"a damaged one", going + "screen 12345\n", false, "it is damaged"},
      {"another version's",
       "format 2 Voldram 0.9\nfile 3f016a7320d685cd battle1.gif\nscreen 9a8d4095455a232a\n", false,
       "it was played with Voldram 0.9"},
      {"a newer format",
       "format 9 Voldram 7.0\nfile 3f016a7320d685cd battle1.gif\nscreen 9a8d4095455a232a\n", false,
       "it was played with Voldram 7.0"},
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
    EXPECT_EQ(found->file, c.goes_on ? newest : older);
    const bool set_aside = *c.why != '\0';
    ASSERT_EQ(refused.size(), set_aside ? 1u : 0u);
    if (set_aside) {
      EXPECT_NE(refused[0].find(c.why), std::string::npos) << refused[0];
      // Never removed: kept under a new name, bytes and all.
      EXPECT_FALSE(fs::exists(newest));
      EXPECT_EQ(read_text(newest.string() + ".set-aside"), c.newest);
      EXPECT_NE(refused[0].find("it is kept as " + newest.string() + ".set-aside"),
                std::string::npos);
      EXPECT_EQ(set_aside_files(folder.path),
                std::vector<fs::path>{newest.string() + ".set-aside"});
    } else if (!c.goes_on) {
      EXPECT_EQ(read_text(newest), c.newest);  // left as it is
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

TEST(KeptGames, TheNewestTwentyWithABattleAreKeptWhateverTheEmptyStarts) {
  const Folder folder;
  // The oldest: a stage-4 game left unfinished; then 22 ended games with a
  // battle; then 25 stray starts, one still being played.
  folder.put("game-20270101-000000-7.rec", going + "file 4f016a7320d685cd endbatt.gif\n");
  for (int i = 10; i < 32; ++i) {
    folder.put("game-20270102-0000" + std::to_string(i) + "-7.rec", going + "# exit 0\n");
  }
  for (int i = 10; i < 35; ++i) {
    folder.put("game-20270103-0000" + std::to_string(i) + "-7.rec", empty_game);
  }
  const fs::path playing = folder.path / "game-20270103-000034-7.rec";
  std::FILE* held = platform::open_path(playing, "r+b");
  ASSERT_TRUE(held);
  ASSERT_TRUE(platform::lock_file(held));
  folder.put("game-20260101-120000-7.rec.set-aside", "damaged");
  prune_kept_games(folder.path, kept_games_limit);
  std::fclose(held);
  const std::vector<KeptEntry> kept = list_kept_games(folder.path);
  ASSERT_EQ(kept.size(), kept_games_limit + 1);
  EXPECT_EQ(kept.front().file, playing);  // held by its game: not removed under it
  EXPECT_EQ(kept[1].file.filename(), "game-20270102-000031-7.rec");
  EXPECT_EQ(kept.back().file.filename(), "game-20270102-000012-7.rec");
  EXPECT_TRUE(fs::exists(folder.path / "game-20260101-120000-7.rec.set-aside"));
  // Pruned again with the stage-4 game unfinished and newer than all: kept.
  prune_kept_games(folder.path, kept_games_limit);
  EXPECT_EQ(kept_game_line(kept.front(), 1),
            "1  2027-01-03 00:00:34  before stage 1, not ended  " + kept.front().file.string());
  EXPECT_EQ(kept_game_line(kept.back(), 21),
            "21  2027-01-02 00:00:12  stage 1, break  " + kept.back().file.string());
}

TEST(KeptGames, TwentyFiveEmptyStartsLeaveTheStage4Game) {
  const Folder folder;
  const fs::path stage4 =
      folder.put("game-20270101-000000-7.rec", going + "file 4f016a7320d685cd endbatt.gif\n");
  for (int i = 10; i < 35; ++i) {
    folder.put("game-20270103-0000" + std::to_string(i) + "-7.rec", empty_game + "key Space\n");
    prune_kept_games(folder.path, kept_games_limit);
  }
  std::vector<std::string> refused;
  const auto found = find_game_to_go_on(folder.path, refused);
  ASSERT_TRUE(found);
  std::fclose(found->stream);
  EXPECT_EQ(found->file, stage4);
  EXPECT_EQ(list_kept_games(folder.path).size(), 1u);
}

// An unfinished game is listed with the hit points of its last battle
// screen, an ended one with how it ended.
TEST(KeptGames, TheListSaysWhereAGameStands) {
  const Folder folder;
  const std::string battles = going + "# hit points tank 2000, cannon 2000, enemy 1700\n" +
                              "key 1\n# hit points tank 1500, cannon 1900, enemy -100\n";
  folder.put("game-20270102-100000-7.rec", battles);
  folder.put("game-20270102-110000-7.rec", battles + "# exit 0\n");
  const std::vector<KeptEntry> kept = list_kept_games(folder.path);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept_game_line(kept[0], 1),
            "1  2027-01-02 11:00:00  stage 1, break  " + kept[0].file.string());
  EXPECT_EQ(kept_game_line(kept[1], 2),
            "2  2027-01-02 10:00:00  stage 1, not ended, hit points tank 1500, cannon 1900, "
            "enemy -100  " +
                kept[1].file.string());
}

// The pictures a game was played with are named after its format line; a
// later "# pack" is the game's own account, not the heading's.
TEST(KeptGames, TheHeadingNamesThePicturesAndThePack) {
  const PicturesPlayed played{"/home/p/my pictures", "/home/p/packs/night"};
  const std::string text = head + picture_lines(played) + "key Space\n# pack elsewhere\n";
  EXPECT_EQ(picture_lines(played), "# pictures /home/p/my pictures\n# pack /home/p/packs/night\n");
  EXPECT_EQ(read_pictures_played(text), played);
  EXPECT_EQ(read_pictures_played(head + "key Space\n# pack elsewhere\n"), PicturesPlayed{});
  EXPECT_EQ(picture_lines({}), "");
}

// A game played with a pack goes on with it from a plain start while its
// folder is there, and when it is not, says what it needs and stays put.
TEST(KeptGames, AGameGoesOnWithThePicturesItWasPlayedWith) {
  const Folder folder;
  // Folders named with what a picture's own name may not hold.
  const fs::path own = folder.path / "my pictures, [1]";
  const fs::path night = folder.path / "packs; a+b=c" / "night";
  fs::create_directories(own);
  fs::create_directories(night);
  std::ofstream(own / "battle1.gif", std::ios::binary) << "the game's own";
  std::ofstream(night / "battle1.gif", std::ios::binary) << "a night sky";
  const auto digest_of = [](const fs::path& file) {
    const std::string bytes = read_text(file);
    return digest_text(digest_bytes(
        digest_start, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  };
  const PicturesPlayed plain{own.string(), ""};
  const PicturesPlayed with_pack{own.string(), night.string()};
  const fs::path kept_dir = folder.path / "kept";
  fs::create_directories(kept_dir);
  const std::string played = head + picture_lines(with_pack) + "file " +
                             digest_of(night / "battle1.gif") +
                             " battle1.gif\nscreen 9a8d4095455a232a\n";
  const fs::path file = kept_dir / "game-20270102-100000-7.rec";
  std::ofstream(file, std::ios::binary) << played;

  KeptSurvey survey = survey_kept_games(kept_dir, with_pack);
  ASSERT_EQ(survey.games.size(), 1u);
  EXPECT_FALSE(survey.games[0].with);  // this run's own pictures do
  survey = survey_kept_games(kept_dir, plain);
  ASSERT_EQ(survey.games.size(), 1u);
  ASSERT_TRUE(survey.games[0].with);
  EXPECT_EQ(*survey.games[0].with, with_pack);
  EXPECT_EQ(survey.games[0].needs, "");
  EXPECT_EQ(choice_name(survey.games[0]), "the game of 2027-01-02 10:00, stage 1 (pack night)");

  fs::remove_all(night);
  survey = survey_kept_games(kept_dir, plain);
  ASSERT_EQ(survey.games.size(), 1u);
  EXPECT_NE(survey.games[0].needs.find("it was played with the pack " + night.string() +
                                       ", which is not there"),
            std::string::npos)
      << survey.games[0].needs;
  EXPECT_NE(survey.games[0].needs.find("--pack \"" + night.string() + "\" --continue 1"),
            std::string::npos)
      << survey.games[0].needs;
  EXPECT_TRUE(survey.lines.empty());
  EXPECT_EQ(read_text(file), played);  // never renamed
  EXPECT_TRUE(set_aside_files(kept_dir).empty());
}

// A game another window holds is named as such.
TEST(KeptGames, AHeldGameIsNamed) {
  const Folder folder;
  const fs::path file = folder.put("game-20270102-100000-7.rec", going);
  std::FILE* other = platform::open_path(file, "r+b");
  ASSERT_TRUE(other);
  ASSERT_TRUE(platform::lock_file(other));
  const KeptSurvey survey = survey_kept_games(folder.path, {});
  std::fclose(other);
  EXPECT_TRUE(survey.games.empty());
  EXPECT_EQ(survey.held, 1u);
  ASSERT_EQ(survey.lines.size(), 1u);
  EXPECT_EQ(survey.lines[0],
            "the game of 2027-01-02 10:00, stage 1, is being played in another window");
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

namespace {

// A kept file that cannot be read is named, in the list and where it would
// have been offered, and left as it is.
TEST(KeptGames, AnUnreadableFileIsNamed) {
  const Folder folder;
  const fs::path file = folder.put("game-20270102-100000-7.rec", going);
  fs::permissions(file, fs::perms::none);
  if (std::FILE* in = std::fopen(file.string().c_str(), "rb")) {
    std::fclose(in);
    GTEST_SKIP() << "the file reads whatever its permissions (run as root)";
  }
  const std::vector<KeptEntry> kept = list_kept_games(folder.path);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept_game_line(kept[0], 1),
            "1  2027-01-02 10:00:00  cannot be read (Permission denied)  " + file.string());
  const KeptSurvey survey = survey_kept_games(folder.path, {});
  EXPECT_TRUE(survey.games.empty());
  ASSERT_EQ(survey.lines.size(), 1u);
  EXPECT_NE(survey.lines[0].find("game-20270102-100000-7.rec cannot be read (Permission denied)"),
            std::string::npos)
      << survey.lines[0];
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_text(file), going);
}

}  // namespace

namespace {

// A file of before the pictures were named, played with other pictures:
// said, with how to start with them, and left as it is.
TEST(KeptGames, AnOlderFileOfOtherPicturesSaysHowToGoOn) {
  const Folder folder;
  const fs::path own = folder.path / "pictures";
  fs::create_directories(own);
  std::ofstream(own / "battle1.gif", std::ios::binary) << "the game's own";
  const fs::path kept_dir = folder.path / "kept";
  fs::create_directories(kept_dir);
  const fs::path file = kept_dir / "game-20270102-100000-7.rec";
  std::ofstream(file, std::ios::binary) << going;
  const KeptSurvey survey = survey_kept_games(kept_dir, {own.string(), ""});
  ASSERT_EQ(survey.games.size(), 1u);
  EXPECT_NE(survey.games[0].needs.find("(intro1.gif differs); with them, voldram --pictures DIR "
                                       "(or --pack DIR) --continue 1 goes on with it"),
            std::string::npos)
      << survey.games[0].needs;
  EXPECT_EQ(read_text(file), going);
}

}  // namespace

namespace {

// However many newer games there are, a game a window still plays stays.
TEST(KeptGames, AGameBeingPlayedIsNeverPruned) {
  const Folder folder;
  const fs::path old = folder.put("game-20270101-000000-7.rec", going);
  for (int i = 10; i < 32; ++i) {
    folder.put("game-20270102-0000" + std::to_string(i) + "-7.rec", going + "# exit 0\n");
  }
  std::FILE* held = platform::open_path(old, "r+b");
  ASSERT_TRUE(held);
  ASSERT_TRUE(platform::lock_file(held));
  prune_kept_games(folder.path, kept_games_limit);
  std::fclose(held);
  EXPECT_TRUE(fs::exists(old));
  EXPECT_EQ(list_kept_games(folder.path).size(), kept_games_limit + 1);
}

}  // namespace
