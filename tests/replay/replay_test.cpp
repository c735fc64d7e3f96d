// voldram-replay as a program: run as a child process in a folder of its
// own, with its script, its output and its snapshots in files.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "main.h"
#include "platform/display.h"
#include "platform/rng.h"
#include "test_machine.h"

namespace fs = std::filesystem;

namespace {

const fs::path pictures = VOLDRAM_PICTURE_DIR;
const fs::path night_pack = VOLDRAM_NIGHT_PACK_DIR;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh folder for one test's files, removed at the end.
struct Scratch {
  Scratch() {
    std::string name = (fs::temp_directory_path() / "voldram-replay-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp");
    path = name;
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the runner in `folder` with `script` as its --script file.
Outcome replay(const Scratch& scratch, const fs::path& folder, const std::string& script,
               const std::vector<std::string>& args) {
  const fs::path script_file = scratch.path / "script.txt";
  std::ofstream(script_file, std::ios::binary) << script;
  std::string command = "cd " + quoted(folder.string()) + " && " + quoted(VOLDRAM_REPLAY) +
                        " --script " + quoted(script_file.string());
  for (const auto& a : args) command += " " + quoted(a);
  command += " >" + quoted((scratch.path / "out.txt").string()) + " 2>" +
             quoted((scratch.path / "err.txt").string()) + " </dev/null";
  const int raw = std::system(command.c_str());
  Outcome run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_text(scratch.path / "out.txt");
  run.err = read_text(scratch.path / "err.txt");
  return run;
}

struct Png {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> pixels;
};

std::optional<Png> read_png(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Png image;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return std::nullopt;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &image.width, &image.height, &image.bit_depth, &image.colour_type,
               &interlace, nullptr, nullptr);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count)) image.palette.assign(colours, colours + count);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  image.pixels.resize(row_bytes * image.height);
  for (png_uint_32 y = 0; y < image.height; ++y)
    rows.push_back(image.pixels.data() + y * row_bytes);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return image;
}

std::uint8_t widened(std::uint8_t c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); }

// The screen as a snapshot must hold it: 320×200, 8-bit indexed, the
// framebuffer's bytes and the whole palette widened to 8 bits.
void expect_snapshot_of(const Png& png, const platform::Display& display) {
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const auto* c = &display.palette.components[3 * i];
    EXPECT_EQ(png.palette[i].red, widened(c[0])) << i;
    EXPECT_EQ(png.palette[i].green, widened(c[1])) << i;
    EXPECT_EQ(png.palette[i].blue, widened(c[2])) << i;
  }
  ASSERT_EQ(png.pixels.size(), 64000u);
  EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), display.framebuffer.bytes.begin()));
}

// The same script played in-process, in the pictures' folder, to the point
// where the runner stopped.
std::unique_ptr<testing_support::TestMachine> play_here(const std::string& script,
                                                        const fs::path& folder) {
  const fs::path home = fs::current_path();
  fs::current_path(folder);
  auto t = std::make_unique<testing_support::TestMachine>(script);
  t->run(run_program);
  fs::current_path(home);
  return t;
}

std::vector<std::string> without_diagnostics(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const auto& line : lines) {
    if (!line.starts_with("# ")) kept.push_back(line);
  }
  return kept;
}

}  // namespace

TEST(Replay, UnusableArgumentsAndScriptLinesExit2BeforeTheGame) {
  const struct {
    std::string script;
    std::vector<std::string> args;
    std::string named;  // in the message
  } cases[] = {
      {"key Enter\n\njump 3\n", {"--trace"}, "line 3"},
      {"# fine\nkey Foo\n", {"--trace"}, "line 2"},
      {"ticks 5x\n", {"--trace"}, "line 1"},
      {"key\n", {"--trace"}, "line 1"},
      {"key Enter\n", {"--trace", "--frames"}, "--frames"},
      {"key Enter\n", {"--trace", "--start-time", "25:00:00.00"}, "25:00:00.00"},
      {"key Enter\n", {"--trace", "--snapshots"}, "--snapshots"},
      // A file that holds no events is no script.
      {"", {"--trace"}, "holds no events"},
  };
  for (const auto& c : cases) {
    Scratch scratch;
    const Outcome run = replay(scratch, scratch.path, c.script, c.args);
    EXPECT_EQ(run.status, 2) << c.script << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.named;  // the game never started
  }
  // The bad line itself is named too.
  Scratch scratch;
  EXPECT_NE(replay(scratch, scratch.path, "key Enter\nkey Foo\n", {}).err.find("key Foo"),
            std::string::npos);
}

TEST(Replay, ScriptRunningOutWhileTheGameWaitsExits3WithLastPng) {
  Scratch scratch;
  const fs::path snaps = scratch.path / "made" / "here";
  // No pictures in this folder: each is reported, and the waits come all the same.
  const Outcome run = replay(scratch, scratch.path, "key Enter\n",
                             {"--trace", "--snapshots", snaps.string(), "--pictures", "."});
  EXPECT_EQ(run.status, 3);
  const auto lines = lines_of(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "script ended");
  EXPECT_TRUE(fs::exists(snaps / "last.png"));
  EXPECT_FALSE(fs::exists(snaps / "final.png"));

  // Blocked at the first map with the default palette, the snapshot widens it.
  const auto png = read_png(snaps / "last.png");
  ASSERT_TRUE(png);
  const auto t = play_here("key Enter\n", scratch.path);
  expect_snapshot_of(*png, t->machine->display);
  EXPECT_EQ(t->machine->display.palette.components, platform::default_palette.components);
  EXPECT_EQ(png->palette[15].red, 255);
  EXPECT_EQ(png->palette[1].blue, 170);  // 42
  EXPECT_EQ(png->palette[6].green, 85);  // 21

  EXPECT_EQ(lines_of(run.err).back(),
            "voldram-replay: the script ends here, with the game waiting for a key");

  // Without --snapshots nothing is written.
  Scratch quiet;
  EXPECT_EQ(replay(quiet, quiet.path, "snap x\n", {}).out, "script ended\n");
  EXPECT_FALSE(fs::exists(quiet.path / "last.png"));
}

TEST(Replay, SnapshotsHoldTheScreenAndItsPalette) {
  ASSERT_TRUE(fs::exists(pictures / "map1.gif")) << "the generated pictures are missing";
  Scratch scratch;
  const std::string script = "key Enter\nsnap map\n";
  const Outcome run = replay(scratch, pictures, script, {"--snapshots", scratch.path.string()});
  EXPECT_EQ(run.status, 3);
  const auto map = read_png(scratch.path / "map.png");
  const auto last = read_png(scratch.path / "last.png");
  ASSERT_TRUE(map && last);
  const auto t = play_here(script, pictures);
  expect_snapshot_of(*map, t->machine->display);
  expect_snapshot_of(*last, t->machine->display);
  EXPECT_NE(t->machine->display.palette.components, platform::default_palette.components);
}

TEST(Replay, GameEndWritesFinalPngAndExits0) {
  ASSERT_TRUE(fs::exists(pictures / "lose1.gif")) << "the generated pictures are missing";
  // Command 1 seven times loses stage 1: 300 from the tank at every move.
  std::string script = "key Shift\nkey Shift\n";
  for (int i = 0; i < 7; ++i) script += "type 1\nkey Enter\n";
  script += "snap lose\nkey Shift\n";
  Scratch scratch;
  const Outcome run =
      replay(scratch, pictures, script, {"--trace", "--snapshots", scratch.path.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto lines = lines_of(run.out);
  ASSERT_GE(lines.size(), 4u);
  const std::vector<std::string> end{"picture lose1.gif", "wait_for_key 0", "key Shift", "exit 0"};
  EXPECT_TRUE(std::equal(end.begin(), end.end(), lines.end() - 4)) << run.out;
  const auto lose = read_png(scratch.path / "lose.png");
  const auto final_png = read_png(scratch.path / "final.png");
  ASSERT_TRUE(lose && final_png);
  const auto t = play_here(script, pictures);
  expect_snapshot_of(*final_png, t->machine->display);
  EXPECT_EQ(final_png->pixels, lose->pixels);
  EXPECT_FALSE(fs::exists(scratch.path / "last.png"));
}

// A whole campaign won, with a snapshot of the title and of the first battle
// screen: the enemy's draws come from the script's clock, so they are the
// same in every run.
std::string winning_script() {
  std::string s = "snap title\nkey Shift\nkey Shift\nsnap battle\n";
  const auto commands = [](std::initializer_list<int> list, const std::string& before = "") {
    std::string c;
    for (const int n : list) c += before + "type " + std::to_string(n) + "\nkey Enter\n";
    return c;
  };
  s += commands({5, 3, 3}) + "key Shift\nkey Shift\nkey Shift\n";
  s += commands({5, 3, 3}) + "key Shift\nkey Shift\n";
  s += commands({5, 3, 3, 4, 4}) + "key Shift\nkey Shift\nkey Shift\n";
  s += commands({5, 3, 3, 4, 4, 6, 6, 6, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, "ticks 1\n");
  return s + "key Shift\n";
}

TEST(Replay, TheExamplePackPlaysThroughWithTheGamesOwnPicturesForTheRest) {
  ASSERT_TRUE(fs::exists(night_pack / "battle1.gif")) << "the example pack is missing";
  ASSERT_FALSE(fs::exists(night_pack / "intro1.gif"));
  Scratch own_run, pack_run;
  fs::create_directory(pack_run.path / "snaps");
  const Outcome with_pack = replay(pack_run, pictures, winning_script(),
                                   {"--trace", "--pack", night_pack.string(), "--snapshots",
                                    (pack_run.path / "snaps").string()});
  EXPECT_EQ(with_pack.status, 0) << with_pack.err;
  EXPECT_EQ(with_pack.err, "");  // no picture missing, none damaged
  EXPECT_NE(with_pack.out.find("picture ending.gif\nwait_for_key 0\n"), std::string::npos);
  EXPECT_TRUE(with_pack.out.ends_with("exit 0\n"));
  const Outcome own =
      replay(own_run, pictures, winning_script(), {"--snapshots", own_run.path.string()});
  EXPECT_EQ(own.status, 0) << own.err;
  const auto title = read_png(pack_run.path / "snaps/title.png");
  const auto own_title = read_png(own_run.path / "title.png");
  const auto battle = read_png(pack_run.path / "snaps/battle.png");
  const auto own_battle = read_png(own_run.path / "battle.png");
  ASSERT_TRUE(title && own_title && battle && own_battle);
  EXPECT_EQ(title->pixels, own_title->pixels);  // the pack has no title of its own
  EXPECT_NE(battle->palette[100].blue, own_battle->palette[100].blue);  // its battle is by night
}

TEST(Replay, TraceOfAShortWalk) {
  ASSERT_TRUE(fs::exists(pictures / "battle1.gif")) << "the generated pictures are missing";
  // Shift leaves the title and queues nothing; Space leaves the map and
  // begins the first command line, which the typed 6 finishes as " 6".
  const std::string script =
      "# a short walk\n"
      "key Shift\n"
      "key Space\n"
      "type 6\n"
      "key Enter\n"
      "snap repaired\n"
      "key Enter\n"
      "ticks 3\n";
  Scratch scratch;
  const Outcome run = replay(scratch, pictures, script, {"--trace", "--start-time", "08:30:00.00"});
  EXPECT_EQ(run.status, 3);

  // The enemy draws from the clock as it stands: 08:30 and no tick since.
  platform::Rng rng;
  platform::reseed(rng, static_cast<double>(static_cast<float>(8 * 3600 + 30 * 60)));
  const int choice = 1 + static_cast<int>(std::floor(3.0 * platform::next(rng)));
  const std::vector<std::string> expected{
      "picture intro1.gif",
      "wait_for_key 0",
      "key Shift",
      "clear_screen",
      "picture map1.gif",
      "wait_for_key 0",
      "key Space",
      "picture battle1.gif",
      "key 6",
      "key Enter",
      "wait_for_key 0",  // after the repair kit
      "key Enter",
      choice == 3 ? "picture enemyc.gif" : "picture enemy1.gif",
      "picture battle1.gif",  // the Enter left in the queue reads as 0
      "picture battle1.gif",
      "ticks 3",
      "script ended",
  };
  const auto lines = lines_of(run.out);
  EXPECT_EQ(without_diagnostics(lines), expected) << run.out;
}

TEST(Replay, DamagedPictureEndsWithStatus1AndNamesTheFile) {
  ASSERT_TRUE(fs::exists(pictures / "intro1.gif")) << "the generated pictures are missing";
  Scratch scratch;
  // The title cut in half: its image data ends before the end code.
  const std::string intro = read_text(pictures / "intro1.gif");
  std::ofstream(scratch.path / "intro1.gif", std::ios::binary) << intro.substr(0, intro.size() / 2);
  const Outcome run = replay(scratch, scratch.path, "key Enter\n", {"--trace"});
  EXPECT_EQ(run.status, 1) << run.err;
  const auto lines = lines_of(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 1");
  EXPECT_EQ(run.err, "voldram-replay: intro1.gif: Illegal function call (error 5)\n");

  // A missing picture is reported once per showing, and the game goes on.
  Scratch empty;
  const Outcome bare =
      replay(empty, empty.path, "key Enter\n", {"--pictures", empty.path.string()});
  EXPECT_EQ(bare.status, 3);
  const auto bare_lines = lines_of(bare.err);
  ASSERT_GE(bare_lines.size(), 2U) << bare.err;
  EXPECT_EQ(bare_lines[0],
            "voldram-replay: no pictures: intro1.gif is in none of " + empty.path.string());
  EXPECT_EQ(bare_lines[1], "voldram-replay: intro1.gif: File Not Found");
}

// From a folder without pictures the runner reads those beside it, as the
// window's game does, and the paths it was given still name what they did.
TEST(Replay, FindsThePicturesBesideItselfFromAnyFolder) {
  Scratch elsewhere;
  const fs::path snaps = elsewhere.path / "snaps";
  const std::string script = "key Enter\nsnap map\n";
  std::ofstream(elsewhere.path / "relative.txt", std::ios::binary) << script;
  const std::string command = "cd " + quoted(elsewhere.path.string()) + " && " +
                              quoted(VOLDRAM_REPLAY) +
                              " --script relative.txt --snapshots snaps >out.txt 2>err.txt";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 3);
  EXPECT_EQ(read_text(elsewhere.path / "err.txt"),
            "voldram-replay: the script ends here, with the game waiting for a key\n");
  EXPECT_TRUE(fs::exists(snaps / "map.png"));
  EXPECT_EQ(read_text(snaps / "map.txt").substr(0, 4), "Map.");
}

// Beside each snapshot, what the narration said since the snap before: the
// battle's menu once, then a turn's damage and the short prompt, nothing twice.
TEST(Replay, SnapshotsHaveBesideThemWhatTheNarrationSaidSinceTheLast) {
  Scratch scratch;
  const std::string script =
      "key Enter\nkey Enter\nsnap battle\nsnap again\ntype 1\nkey Enter\nsnap turn\n";
  EXPECT_EQ(replay(scratch, pictures, script, {"--snapshots", scratch.path.string()}).status, 3);
  const auto news = [&](const char* name) {
    return lines_of(read_text(scratch.path / (std::string(name) + ".news.txt")));
  };
  const auto battle = news("battle");
  const auto turn = news("turn");
  ASSERT_FALSE(battle.empty());
  ASSERT_FALSE(turn.empty());
  // The first snap has all from the start: the title's line first.
  EXPECT_EQ(battle.front().substr(0, 8), "Voldram.");
  EXPECT_NE(std::find(battle.begin(), battle.end(), "Chose command:"), battle.end());
  EXPECT_EQ(battle.back(), "Type a command from 1 to 6 and press Enter.");
  EXPECT_TRUE(news("again").empty());
  EXPECT_EQ(std::find(turn.begin(), turn.end(), "Chose command:"), turn.end());
  EXPECT_NE(
      std::find_if(turn.begin(), turn.end(),
                   [](const std::string& l) { return l.starts_with("The armoured car loses"); }),
      turn.end());
  EXPECT_EQ(turn.back(), "Command 1 to 6, then Enter.");
}

// The final stage's turns as the narration says them: the player's attack
// and the enemy's answer named, each drawn over the battle picture, and the
// battle picture said once a turn.
TEST(Replay, TheFinalStagesTurnsNameTheAttackAndTheAnswer) {
  Scratch scratch;
  // A snap at each of the final stage's command lines: a battle picture
  // that is not the enemy's prelude, which waits a second before its scene.
  const std::vector<std::string> campaign =
      lines_of(read_text(fs::path(VOLDRAM_RECORDINGS) / "whole_campaign"));
  std::string script;
  std::vector<std::vector<std::string>> between(1);  // each turn's trace comments
  int turns = 0;
  for (std::size_t i = 0; i < campaign.size(); ++i) {
    if (i > 0 && campaign[i].starts_with("screen ") && campaign[i - 1].ends_with(" endbatt.gif")) {
      script += "snap turn" + std::to_string(++turns) + "\n";
      between.emplace_back();
    }
    if (campaign[i].starts_with("# ")) between.back().push_back(campaign[i]);
    script += campaign[i] + "\n";
  }
  ASSERT_GT(turns, 5);
  EXPECT_EQ(replay(scratch, pictures, script, {"--snapshots", scratch.path.string()}).status, 0);
  const auto count = [](const std::vector<std::string>& lines, std::string_view prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.starts_with(prefix); });
  };
  for (int turn = 2; turn <= turns; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    const auto news =
        lines_of(read_text(scratch.path / ("turn" + std::to_string(turn) + ".news.txt")));
    const auto& trace = between[static_cast<std::size_t>(turn - 1)];
    // Once for each command's battle screen (one typed ahead is two in a snap).
    EXPECT_EQ(count(news, "Battle, final stage: the fortress at night."),
              count(trace, "# command"));
    EXPECT_EQ(count(news, "Enemy attack: ") + count(news, "Enemy special: "),
              count(trace, "# enemy choice"));
    ASSERT_FALSE(news.empty());
    EXPECT_EQ(news.back(), "Command 1 to 6, then Enter.");
  }
  // The first turn: command 3, then the enemy's first choice.
  const auto first = lines_of(read_text(scratch.path / "turn2.news.txt"));
  ASSERT_GE(first.size(), 5U);
  EXPECT_EQ(first[0].find_first_not_of(' '), first[0].find('3'));  // the command typed
  EXPECT_EQ(first[1], "Tank special: rings, then a fan of beams across the sky.");
  EXPECT_EQ(first[2], "Enemy attack: rings of fire spread from the fortress.");
  EXPECT_EQ(first[3], "Battle, final stage: the fortress at night.");
  EXPECT_TRUE(first[4].starts_with("The fortress loses 800 hit points")) << first[4];
}

TEST(Replay, HelpAndVersionAnswerAndEndAt0) {
  const struct {
    std::string option;
    std::string first_line;
  } cases[] = {
      {"--version", "voldram-replay 1.0"},
      {"--help",
       "usage: voldram-replay [--script FILE] [--snapshots DIR] [--trace] [--calm] "
       "[--start-time HH:MM:SS.CC] [--pictures DIR] [--pack DIR]"},
  };
  for (const auto& c : cases) {
    Scratch scratch;
    const std::string command = quoted(VOLDRAM_REPLAY) + " " + c.option + " >" +
                                quoted((scratch.path / "out.txt").string()) + " </dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << c.option;
    EXPECT_EQ(lines_of(read_text(scratch.path / "out.txt")).front(), c.first_line);
  }
}

// Games recorded in the window (whole, lost, cut short in the final stage)
// play to the window's end: every wait's screen as the window showed it.
TEST(Replay, GamesRecordedInTheWindowPlayToTheirEnd) {
  ASSERT_TRUE(fs::exists(pictures / "ending.gif")) << "the generated pictures are missing";
  const struct {
    const char* recording;
    int status;
  } cases[] = {{"whole_campaign", 0}, {"lost_game", 0}, {"into_final_stage", 3}};
  for (const auto& c : cases) {
    Scratch scratch;
    const Outcome run =
        replay(scratch, pictures, read_text(fs::path(VOLDRAM_RECORDINGS) / c.recording), {});
    EXPECT_EQ(run.status, c.status) << c.recording << ": " << run.err;
    EXPECT_EQ(run.err, c.status == 0 ? ""
                                     : "voldram-replay: the script ends here, with the game "
                                       "waiting for a key\n")
        << c.recording;
  }
}

TEST(Replay, CalmIsAcceptedAndChangesNothingShown) {
  ASSERT_TRUE(fs::exists(pictures / "battle1.gif")) << "the generated pictures are missing";
  const std::string script = "key Shift\nkey Space\ntype 1\nkey Enter\nsnap turn\n";
  Scratch plain;
  Scratch calm;
  const Outcome a =
      replay(plain, pictures, script, {"--trace", "--snapshots", plain.path.string()});
  const Outcome b =
      replay(calm, pictures, script, {"--calm", "--trace", "--snapshots", calm.path.string()});
  EXPECT_EQ(b.status, a.status) << b.err;
  EXPECT_EQ(b.err, a.err);
  EXPECT_EQ(b.out, a.out);
  const auto turn_a = read_png(plain.path / "turn.png");
  const auto turn_b = read_png(calm.path / "turn.png");
  ASSERT_TRUE(turn_a && turn_b);
  EXPECT_EQ(turn_b->pixels, turn_a->pixels);
}
