// The picture checker's lines over damaged copies of the game's pictures.

#include "checker/picture_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/campaign.h"
#include "game/stage_table.h"
#include "gif_bytes.h"

namespace fs = std::filesystem;
using namespace gif_bytes;

namespace {

const fs::path own_pictures = VOLDRAM_PICTURE_DIR;
const fs::path night_pack = VOLDRAM_NIGHT_PACK_DIR;

// A table of `entries` colours: entry 0 black, the others bright and each
// unlike its neighbours, 15 white.
Bytes colour_table(int entries) {
  Bytes table(3 * static_cast<std::size_t>(entries));
  for (int e = 1; e < entries; ++e) {
    table[3 * e] = static_cast<std::uint8_t>(64 + (e * 37) % 192);
    table[3 * e + 1] = static_cast<std::uint8_t>(64 + (e * 91) % 192);
    table[3 * e + 2] = static_cast<std::uint8_t>(64 + (e * 53) % 192);
  }
  if (entries > 15) std::fill_n(table.begin() + 45, 3, 252);
  return table;
}

// A picture of one image in one entry, `width` by `height` at (left, top),
// under a global table: its data is the runs of a single pixel that LZW
// builds, one code longer each time, and single pixels to fill the rest.
Bytes solid_picture(const Bytes& table, int pixel, int width = 320, int height = 200, int left = 0,
                    int top = 0) {
  int size_bits = 0;
  while ((6 << size_bits) < static_cast<int>(table.size())) ++size_bits;
  Bytes out = bytes("'GIF89a' w320 w200");
  out = out + Bytes{static_cast<std::uint8_t>(0x80 | size_bits), 0, 0} + table;
  std::vector<int> codes{256, pixel};
  int drawn = 1;
  for (int code = 258; drawn + code - 256 <= width * height; drawn += code - 256, ++code) {
    codes.push_back(code);
  }
  for (; drawn < width * height; ++drawn) codes.push_back(pixel);
  codes.push_back(257);
  Image image = coded_image(left, top, width, height, codes, 8);
  return out + image_block(image) + trailer;
}

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct DamageCase {
  const char* what;
  std::function<void()> damage;    // run in the copy of the game's pictures
  std::vector<std::string> lines;  // each the start of a line, or a part of one after "..."
  bool playable;
};

// The lines that name `name`.
bool has_line(const std::vector<std::string>& lines, const std::string& expected) {
  const std::size_t dots = expected.find("...");
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    if (dots == std::string::npos) return line.starts_with(expected);
    return line.starts_with(expected.substr(0, dots)) &&
           line.find(expected.substr(dots + 3)) != std::string::npos;
  });
}

class CheckerTest : public PictureFolder {};

TEST_F(CheckerTest, NamesWhatTheGameWouldMakeOfEachDamage) {
  const DamageCase cases[] = {
      {"the game's own", [] {}, {}, true},
      {"missing",
       [] { fs::remove("map2.gif"); },
       {"map2.gif: missing: the game prints \"File Not Found\""},
       true},
      {"cut in its data",
       [] {
         Bytes b = read_file("battle2.gif");
         b.resize(b.size() / 2);
         write_file("battle2.gif", b);
       },
       {"battle2.gif: image 1 (from byte ...the file ends at byte",
        "battle2.gif: ...the error report, Illegal function call (error 5)"},
       false},
      {"cut in its colour table",
       [] {
         Bytes b = read_file("win3.gif");
         b.resize(13 + 300);
         write_file("win3.gif", b);
       },
       {"win3.gif: the file ends inside a colour table", "win3.gif: holds no image"},
       true},
      {"a PNG named .gif",
       [] { write_file("win1.gif", bytes("89 'PNG' 0d 0a 1a 0a 00 00 00 0d 'IHDR'")); },
       {"win1.gif: a PNG picture, not a GIF: the game prints \"Not a GIF file.\""},
       true},
      {"a folder in a picture's place",
       [] { fs::remove("upgrade.gif"), fs::create_directory("upgrade.gif"); },
       {"upgrade.gif: cannot be read: ...Path/File access error (error 75)"},
       false},
      {"empty",
       [] { write_file("ending.gif", {}); },
       {"ending.gif: is empty, which the game takes for no file"},
       true},
      {"sixteen zero bytes",
       [] { write_file("intro1.gif", Bytes(16, 0)); },
       {"intro1.gif: its first 16 bytes are all 0"},
       true},
      {"too small",
       [] { write_file("combo1.gif", solid_picture(colour_table(256), 3, 160, 100)); },
       {"combo1.gif: leaves 48000 of the screen's 64000 pixels unpainted"},
       true},
      {"too large",
       [] {
         Bytes p = solid_picture(colour_table(256), 3);
         const Bytes over = solid_picture(colour_table(256), 4, 40, 20, 300, 190);
         p.pop_back();  // the trailer: a second image, from the other file's image on
         p.insert(p.end(), over.begin() + 13 + 768, over.end());
         write_file("tank2.gif", p);
       },
       {"tank2.gif: image 2 at x 300, y 190, 40 by 20 pixels, reaches past the 320 by 200 screen"},
       true},
      {"colours past its table",
       [] {
         const Bytes table = colour_table(4);
         Bytes p = bytes("'GIF89a' w320 w200 81 00 00") + table;
         std::vector<int> pixels(64, 5);
         p = p + image_block(literal_image(0, 0, 8, 8, pixels, 0, 3)) + trailer;
         write_file("enemy1.gif", p);
       },
       {"enemy1.gif: leaves 63936",
        "enemy1.gif: draws in entry 5, which its colour table does not set"},
       true},
      {"an unknown block",
       [] {
         Bytes b = read_file("map3.gif");
         b.back() = 0x01;
         write_file("map3.gif", b);
       },
       {"map3.gif: byte ...(hexadecimal 01) begins no GIF block"},
       true},
      {"a battle screen in dark colours",
       [] {
         Bytes table(48, 0);
         table[3] = 200;  // entry 1 dark red, 15 as black as 0
         write_file("battle1.gif", solid_picture(table, 1));
       },
       {"battle1.gif: the battle screen's text is printed in entry 15 (0, 0, 0 of 63) on entry 0",
        "battle1.gif: the command line (pixel rows 88 to 95, columns 0 to 127) has 1024 pixels"},
       true},
      {"a battle screen of four colours",
       [] { write_file("battle3.gif", solid_picture(colour_table(4), 0)); },
       {"battle3.gif: the battle screen's text is printed in entry 15 on entry 0, and its colour "
        "table does not set both"},
       true},
      {"a transparent entry",
       [] {
         Bytes p = solid_picture(colour_table(256), 3);
         const Bytes control = bytes("21 f9 04 01 00 00 03 00");
         p.insert(p.begin() + 13 + 768, control.begin(), control.end());
         write_file("map4.gif", p);
       },
       {"map4.gif: marks entry 3 as transparent, which the game ignores"},
       true},
      {"an animation",
       [] {
         Bytes p = solid_picture(colour_table(256), 3);
         const Bytes frame(p.begin() + 13 + 768, p.end() - 1);  // the image, without the trailer
         const Bytes loop = bytes("21 ff 0b 'NETSCAPE2.0' 03 01 00 00 00");
         const Bytes delay = bytes("21 f9 04 00 0a 00 00 00");
         p = Bytes(p.begin(), p.begin() + 13 + 768) + loop + delay + frame + delay + frame +
             trailer;
         write_file("lose1.gif", p);
       },
       {"lose1.gif: is an animation of 2 frames, which the game does not play"},
       true},
      {"a final stage of sixteen colours",
       [] { write_file("endbatt.gif", solid_picture(colour_table(16), 0)); },
       {"endbatt.gif: the final stage draws its rings, lines and fills in entries 0 to 255, and "
        "this picture's colour table sets only 0 to 15"},
       true},
  };
  const fs::path here = fs::current_path();
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(here / "pack");
    fs::copy(own_pictures, here / "pack");
    fs::current_path(here / "pack");
    c.damage();
    const checker::CheckReport report = checker::check_pictures("pack");
    fs::current_path(here);
    ASSERT_FALSE(report.lines.empty());
    const std::vector<std::string> lines(report.lines.begin(), report.lines.end() - 1);
    std::set<std::string> named;  // the files the case damaged, and no other
    for (const std::string& e : c.lines) {
      EXPECT_TRUE(has_line(lines, e)) << e;
      named.insert(e.substr(0, e.find(':')));
    }
    for (const std::string& line : lines) {
      EXPECT_TRUE(named.count(line.substr(0, line.find(':')))) << line;
    }
    const std::string& summary = report.lines.back();
    EXPECT_EQ(report.playable, c.playable) << summary;
    EXPECT_TRUE(summary.starts_with("pack: of the 35 pictures, ")) << summary;
    EXPECT_NE(summary.find(c.playable ? "; the game can be played through with them"
                                      : "; the game cannot be played through: "),
              std::string::npos)
        << summary;
  }
}

// Files that look like the game's pictures but are not, each named with what
// the game does instead; they change nothing of the verdict.
TEST_F(CheckerTest, NamesTheFilesTheGameIgnores) {
  const struct {
    std::vector<std::string> files;  // made beside battle1.gif, a copy of the game's
    std::vector<std::string> lines;  // every line but the summary, in order
  } cases[] = {
      {{"battle1.png"},
       {"battle1.png: not a .gif file: the game reads only battle1.gif (a GIF file of that name) "
        "and ignores this one"}},
      {{"intro1.gif.png", "MAP3.BMP"},
       {"MAP3.BMP: not a .gif file: the game reads only map3.gif (a GIF file of that name) and "
        "ignores this one",
        "intro1.gif.png: not a .gif file: the game reads only intro1.gif (a GIF file of that "
        "name) and ignores this one"}},
      {{"battle-1.gif", "intro.gif", "wni3.gif", "enemy4.GIF"},
       {"battle-1.gif: no picture of the game has this name, the nearest is battle1.gif: the game "
        "ignores this file",
        "enemy4.GIF: no picture of the game has this name, the nearest is enemy1.gif: the game "
        "ignores this file",
        "intro.gif: no picture of the game has this name, the nearest is intro1.gif: the game "
        "ignores this file",
        "wni3.gif: no picture of the game has this name, the nearest is win3.gif: the game "
        "ignores this file"}},
      {{"map1.gif ", " combo2.gif", "tank 2.gif"},
       {"\" combo2.gif\": its name holds blanks: the game looks for combo2.gif and ignores this "
        "file",
        "\"map1.gif \": its name holds blanks: the game looks for map1.gif and ignores this file",
        "tank 2.gif: its name holds blanks: the game looks for tank2.gif and ignores this file"}},
      {{"BATTLE1.GIF", "Battle1.gif"},
       {"BATTLE1.GIF: differs from battle1.gif only in letter case: the game reads battle1.gif "
        "and ignores this file",
        "Battle1.gif: differs from battle1.gif only in letter case: the game reads battle1.gif "
        "and ignores this file"}},
      // Files that look like none of the pictures are the folder's own business.
      {{"notes.txt", "LICENSE", "old", "artwork.xcf"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files.front());
    fs::remove_all("pack");
    fs::create_directory("pack");
    fs::copy(own_pictures / "battle1.gif", "pack/battle1.gif");
    for (const std::string& name : c.files) write_file(fs::path("pack") / name, {});
    fs::current_path("pack");
    const checker::CheckReport report = checker::check_pictures("pack");
    fs::current_path("..");
    std::vector<std::string> lines;
    for (const std::string& line : report.lines) {
      if (line.find(": missing: ") == std::string::npos) lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    const std::string summary = lines.back();
    lines.pop_back();
    EXPECT_EQ(lines, c.lines);
    EXPECT_TRUE(report.playable);
    const std::size_t n = c.lines.size();
    EXPECT_EQ(summary.find(", and " + std::to_string(n) + (n == 1 ? " file" : " files") +
                           " the game ignores;") != std::string::npos,
              n > 0)
        << summary;
  }
}

// A folder with none of the 35 would show nothing of its own: status 1, and
// one line in place of 35 that say "missing".
TEST_F(CheckerTest, AFolderOfNoneOfThePicturesIsRefused) {
  const struct {
    std::vector<std::string> files;
    std::size_t lines;
  } cases[] = {{{}, 1}, {{"intro.gif", "readme.txt"}, 2}};
  for (const auto& c : cases) {
    fs::remove_all("pack");
    fs::create_directory("pack");
    for (const std::string& name : c.files) write_file(fs::path("pack") / name, {});
    fs::current_path("pack");
    const checker::CheckReport report = checker::check_pictures("pack");
    fs::current_path("..");
    EXPECT_FALSE(report.playable);
    ASSERT_EQ(report.lines.size(), c.lines);
    EXPECT_TRUE(report.lines.back().starts_with("pack: holds none of the 35 pictures"))
        << report.lines.back();
  }
}

TEST_F(CheckerTest, TheExamplePackLacksOnlyWhatTheGameLendsIt) {
  fs::current_path(night_pack);
  const checker::CheckReport report = checker::check_pictures("night");
  EXPECT_TRUE(report.playable);
  std::set<std::string> lacking;
  for (auto line = report.lines.begin(); line + 1 < report.lines.end(); ++line) {
    const std::string name = line->substr(0, line->find(':'));
    EXPECT_TRUE(line->starts_with(name + ": missing: ")) << *line;
    lacking.insert(name);
  }
  // The stages' pictures are its own: the screens between them are the game's.
  const std::set<std::string> screens{"intro1.gif", "map1.gif",  "map2.gif", "map3.gif",
                                      "map4.gif",   "win1.gif",  "win3.gif", "upgrade.gif",
                                      "lose1.gif",  "ending.gif"};
  EXPECT_EQ(lacking, screens);
}

TEST(GamePictures, AreEveryPictureTheGameShowsOnce) {
  std::set<std::string> used{std::string(game::title_picture), std::string(game::first_map_picture),
                             std::string(game::defeat_picture)};
  for (const game::StageSpec& stage : game::stage_table) {
    used.insert(std::string(stage.battle_picture));
    for (const game::CommandSpec& c : stage.commands) {
      if (!c.scene.picture.empty()) used.insert(std::string(c.scene.picture));
    }
    for (const game::EnemyMoveSpec* e : {&stage.enemy_normal, &stage.enemy_special}) {
      if (!e->scene.picture.empty()) used.insert(std::string(e->scene.picture));
    }
    for (const game::ScreenStep& s : stage.victory_screens) used.insert(std::string(s.picture));
  }
  std::set<std::string> listed;
  for (const checker::GamePicture& p : checker::game_pictures()) {
    EXPECT_TRUE(listed.insert(p.name).second) << p.name;
    EXPECT_EQ(p.role != checker::PictureRole::screen,
              p.name.starts_with("battle") || p.name == "endbatt.gif")
        << p.name;
  }
  EXPECT_EQ(listed, used);
  const auto pictures = checker::game_pictures();
  EXPECT_EQ(pictures.front().name, "intro1.gif");
  const auto win1 = std::find_if(pictures.begin(), pictures.end(),
                                 [](const auto& p) { return p.name == "win1.gif"; });
  ASSERT_NE(win1, pictures.end());
  EXPECT_EQ(win1->when, "after stage 1 is won; after stage 2 is won");
}

}  // namespace
