// Draws the whole set into a temporary folder once, then reads it back with
// giflib's decoder and checks what the game relies on.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "gif_view.h"
#include "pictures.h"

namespace picgen {
namespace {

namespace fs = std::filesystem;

// The file names the game shows, in the order it first shows them.
constexpr std::array<std::string_view, 35> kGameFiles{{
    "intro1.gif",   "map1.gif",    "battle1.gif",  "tankatk1.gif", "canatk1.gif", "tankspc1.gif",
    "canspc1.gif",  "combo1.gif",  "enemy1.gif",   "enemyc.gif",   "win1.gif",    "upgrade.gif",
    "map2.gif",     "battle2.gif", "tank2.gif",    "cannon2.gif",  "tanks2.gif",  "cannons2.gif",
    "combo2.gif",   "enemy2.gif",  "enemyc2.gif",  "map3.gif",     "battle3.gif", "tanka3.gif",
    "cannona3.gif", "tanks3.gif",  "cannons3.gif", "combo3.gif",   "enemy3.gif",  "enemys3.gif",
    "win3.gif",     "map4.gif",    "endbatt.gif",  "ending.gif",   "lose1.gif",
}};

// The battle screens, which the game covers with its status rows and menu.
constexpr std::array<std::string_view, 4> kBattleScreens{
    {"battle1.gif", "battle2.gif", "battle3.gif", "endbatt.gif"}};

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

GifPtr slurp(const fs::path& path) {
  int error = 0;
  GifPtr gif(DGifOpenFileName(path.c_str(), &error));
  if (gif && DGifSlurp(gif.get()) == GIF_ERROR) gif.reset();
  return gif;
}

std::vector<std::uint8_t> bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PictureSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(fs::temp_directory_path() /
                           ("voldram-picgen-test-" + std::to_string(getpid())));
    errors_ = new std::vector<std::string>(write_all(*folder_));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*folder_, ec);
    delete folder_;
    delete errors_;
  }
  static fs::path file(std::string_view name) { return *folder_ / name; }

  static fs::path* folder_;
  static std::vector<std::string>* errors_;
};
fs::path* PictureSet::folder_ = nullptr;
std::vector<std::string>* PictureSet::errors_ = nullptr;

TEST_F(PictureSet, WritesExactlyTheGamesFiles) {
  EXPECT_TRUE(errors_->empty()) << errors_->front();
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(*folder_))
    found.insert(entry.path().filename().string());
  const std::set<std::string> wanted(kGameFiles.begin(), kGameFiles.end());
  EXPECT_EQ(found, wanted);
}

TEST_F(PictureSet, EveryFileIsAFullScreenPictureTheLoaderCanShow) {
  for (std::string_view name : kGameFiles) {
    SCOPED_TRACE(std::string(name));
    const GifPtr gif = slurp(file(name));
    ASSERT_TRUE(gif) << "giflib cannot decode it";
    EXPECT_EQ(gif->SWidth, kScreenWidth);
    EXPECT_EQ(gif->SHeight, kScreenHeight);
    ASSERT_GE(gif->ImageCount, 1);
    // The first image covers the screen, so nothing of the screen before shows through.
    const GifImageDesc& first = gif->SavedImages[0].ImageDesc;
    EXPECT_TRUE(first.Left == 0 && first.Top == 0 && first.Width == kScreenWidth &&
                first.Height == kScreenHeight);
    const ColorMapObject* in_force = gif->SColorMap;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
      EXPECT_TRUE(d.Left >= 0 && d.Top >= 0 && d.Width > 0 && d.Height > 0 &&
                  d.Left + d.Width <= kScreenWidth && d.Top + d.Height <= kScreenHeight)
          << "image " << i << " leaves the screen";
      if (d.ColorMap) in_force = d.ColorMap;
      ASSERT_NE(in_force, nullptr) << "image " << i << " has no colour table in force";
      // The battle text is drawn in entries 0 and 15 of whatever table is loaded.
      ASSERT_GE(in_force->ColorCount, 16);
      const GifColorType black = in_force->Colors[kInkBlack], white = in_force->Colors[kInkWhite];
      EXPECT_TRUE(black.Red == 0 && black.Green == 0 && black.Blue == 0)
          << "entry 0 of image " << i;
      EXPECT_TRUE(white.Red >= 240 && white.Green >= 240 && white.Blue >= 240)
          << "entry 15 of image " << i;
      const auto* px = gif->SavedImages[i].RasterBits;
      const std::uint8_t top = *std::max_element(px, px + d.Width * d.Height);
      EXPECT_LT(top, in_force->ColorCount) << "image " << i << " uses an entry beyond its table";
    }
  }
}

// Walks the blocks of a GIF file and returns, per image, the LZW minimum code
// size and the first code of its data.
struct ImageStart {
  int min_code_size = 0, first_code = -1;
};
std::vector<ImageStart> image_starts(const std::vector<std::uint8_t>& b) {
  std::vector<ImageStart> starts;
  std::size_t at = 6;
  if (b.size() < 13) return starts;
  const std::uint8_t screen_flags = b[10];
  at = 13 + ((screen_flags & 0x80) ? 3u * (2u << (screen_flags & 7)) : 0u);
  auto skip_sub_blocks = [&] {
    while (at < b.size() && b[at] != 0) at += 1 + b[at];
    ++at;
  };
  while (at < b.size()) {
    const std::uint8_t intro = b[at++];
    if (intro == 0x3B) break;
    if (intro == 0x21) {
      ++at;  // label
      skip_sub_blocks();
    } else if (intro == 0x2C) {
      if (at + 9 >= b.size()) break;
      const std::uint8_t flags = b[at + 8];
      at += 9 + ((flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u);
      ImageStart s;
      s.min_code_size = b[at++];
      if (at + 2 < b.size() && b[at] >= 2) {
        const unsigned bits = b[at + 1] | (b[at + 2] << 8);
        s.first_code = static_cast<int>(bits & ((1u << (s.min_code_size + 1)) - 1));
      }
      starts.push_back(s);
      skip_sub_blocks();
    } else {
      break;
    }
  }
  return starts;
}

TEST_F(PictureSet, EveryImageBeginsWithAClearCode) {
  for (std::string_view name : kGameFiles) {
    SCOPED_TRACE(std::string(name));
    const auto starts = image_starts(bytes_of(file(name)));
    ASSERT_FALSE(starts.empty());
    for (const ImageStart& s : starts) {
      EXPECT_GE(s.min_code_size, 2);
      EXPECT_LE(s.min_code_size, 8);
      EXPECT_EQ(s.first_code, 1 << s.min_code_size);
    }
  }
}

// The loader uploads each table before its image and keeps a local table in
// force; a viewer scopes a local table to its own image. Both must show the
// same picture, and it must be the picture that was drawn.
TEST_F(PictureSet, LoaderAndViewersShowTheDrawnPicture) {
  for (const PictureSpec& listing : picture_set()) {
    SCOPED_TRACE(std::string(listing.file_name));
    auto view = std::make_unique<ScreenView>();
    ASSERT_EQ(view_gif(file(listing.file_name), *view), "");
    int differ = 0;
    for (std::size_t i = 0; i < view->pixels.size(); ++i)
      if (!(view->palette[view->pixels[i]] == view->scoped[i])) ++differ;
    EXPECT_EQ(differ, 0) << "pixels that change colour under the loader's table";

    // Paint the images as they were meant, straight from the generator.
    const GifPicture drawn = make_picture(listing);
    std::array<std::uint8_t, kScreenPixels> expected{};
    for (const GifImage& image : drawn.images)
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
          expected[static_cast<std::size_t>((image.top + y) * kScreenWidth + image.left + x)] =
              image.pixels[static_cast<std::size_t>(y * image.width + x)];
    EXPECT_TRUE(expected == view->pixels) << "decoded pixels differ from the drawing";
  }
}

// Detail in one 8x8 text cell: how many neighbouring pixel pairs differ in
// brightness by more than a dither step, and how many colours it holds.
struct CellDetail {
  int edges = 0;
  std::size_t colours = 0;
};
CellDetail detail_at(const ScreenView& view, int cx, int cy) {
  auto lum = [&](int x, int y) {
    return luminance(view.palette[view.pixels[static_cast<std::size_t>(y * kScreenWidth + x)]]);
  };
  CellDetail d;
  std::set<int> colours;
  for (int y = cy; y < cy + 8; ++y)
    for (int x = cx; x < cx + 8; ++x) {
      colours.insert(view.pixels[static_cast<std::size_t>(y * kScreenWidth + x)]);
      if (x + 1 < cx + 8 && std::abs(lum(x, y) - lum(x + 1, y)) > 40) ++d.edges;
      if (y + 1 < cy + 8 && std::abs(lum(x, y) - lum(x, y + 1)) > 40) ++d.edges;
    }
  d.colours = colours.size();
  return d;
}

// A cell of sky or distant land: dithered gradients, at most a horizon or a
// silhouette edge across it. Sprites, letters and explosions go far beyond.
constexpr int kCalmEdges = 24;
constexpr std::size_t kCalmColours = 8;
constexpr int kCalmRows = 104, kCalmColumns = 256;

// The game prints its status rows and menu at the top left: there the
// battle screens hold only sky or distant land.
TEST_F(PictureSet, BattleScreensAreCalmWhereTheTextGoes) {
  for (std::string_view name : kBattleScreens) {
    SCOPED_TRACE(std::string(name));
    auto view = std::make_unique<ScreenView>();
    ASSERT_EQ(view_gif(file(name), *view), "");
    for (int cy = 0; cy < kCalmRows; cy += 8)
      for (int cx = 0; cx < kCalmColumns; cx += 8) {
        const CellDetail d = detail_at(*view, cx, cy);
        EXPECT_LE(d.edges, kCalmEdges) << "cell at " << cx << "," << cy;
        EXPECT_LE(d.colours, kCalmColours) << "cell at " << cx << "," << cy;
      }
  }
}

// The player types on text row 12 from the left edge, and the cursor inverts
// the low four bits of what it covers: over entry 0 it shows entry 15, white
// (the format test checks both entries' colours).
TEST_F(PictureSet, BattleScreensHoldEntryZeroOnTheCommandLine) {
  for (std::string_view name : kBattleScreens) {
    SCOPED_TRACE(std::string(name));
    auto view = std::make_unique<ScreenView>();
    ASSERT_EQ(view_gif(file(name), *view), "");
    int other = 0;
    for (int y = 88; y < 96; ++y)
      for (int x = 0; x < 128; ++x)
        other += view->pixels[static_cast<std::size_t>(y * kScreenWidth + x)] != kInkBlack;
    EXPECT_EQ(other, 0) << "pixels of the command line that are not entry 0";
  }
}

// The measure tells detail apart: the title's letters are far from calm.
TEST_F(PictureSet, TheCalmMeasureSeesTheTitlesLetters) {
  auto view = std::make_unique<ScreenView>();
  ASSERT_EQ(view_gif(file("intro1.gif"), *view), "");
  int busy = 0;
  for (int cy = 0; cy < kCalmRows; cy += 8)
    for (int cx = 0; cx < kCalmColumns; cx += 8)
      busy += detail_at(*view, cx, cy).edges > kCalmEdges;
  EXPECT_GT(busy, 20);
}

// The final stage draws its rings and flashes over the middle of endbatt.gif.
TEST_F(PictureSet, FinalBattleIsDarkInTheMiddle) {
  const GifPtr gif = slurp(file("endbatt.gif"));
  ASSERT_TRUE(gif);
  auto view = std::make_unique<ScreenView>();
  paint_images(*gif, *view);
  float sum = 0;
  int n = 0;
  for (int y = 50; y < 150; ++y)
    for (int x = 96; x < 224; ++x, ++n) {
      const Rgb c = view->palette[view->pixels[static_cast<std::size_t>(y * kScreenWidth + x)]];
      sum += luminance(c);
    }
  EXPECT_LT(sum / static_cast<float>(n), 40.0f);
}

TEST_F(PictureSet, TheSetUsesTheFormatsRange) {
  int interlaced = 0, local_table = 0, several_images = 0, commented = 0, controlled = 0,
      gif87a = 0;
  for (std::string_view name : kGameFiles) {
    SCOPED_TRACE(std::string(name));
    const GifPtr gif = slurp(file(name));
    ASSERT_TRUE(gif);
    bool has_interlace = false, has_local = false, has_comment = false, has_control = false;
    auto look_at = [&](int count, const ExtensionBlock* blocks) {
      for (int e = 0; e < count; ++e) {
        if (blocks[e].Function == COMMENT_EXT_FUNC_CODE) has_comment = true;
        if (blocks[e].Function == GRAPHICS_EXT_FUNC_CODE) {
          has_control = true;
          GraphicsControlBlock gcb{};
          ASSERT_EQ(
              DGifExtensionToGCB(static_cast<size_t>(blocks[e].ByteCount), blocks[e].Bytes, &gcb),
              GIF_OK);
          // The loader ignores transparency: every image must cover its rectangle.
          EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
        }
      }
    };
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      has_interlace = has_interlace || image.ImageDesc.Interlace;
      has_local = has_local || image.ImageDesc.ColorMap != nullptr;
      look_at(image.ExtensionBlockCount, image.ExtensionBlocks);
    }
    look_at(gif->ExtensionBlockCount, gif->ExtensionBlocks);
    interlaced += has_interlace;
    local_table += has_local;
    several_images += gif->ImageCount > 1;
    commented += has_comment;
    controlled += has_control;
    gif87a += bytes_of(file(name))[4] == '7';
  }
  EXPECT_GE(interlaced, 1);
  EXPECT_GE(local_table, 1);
  EXPECT_GE(several_images, 1);
  EXPECT_GE(commented, 1);
  EXPECT_GE(controlled, 1);
  EXPECT_GE(gif87a, 1);
}

TEST_F(PictureSet, DrawingAgainGivesTheSameFiles) {
  const fs::path again = folder_->string() + "-again";
  ASSERT_TRUE(write_all(again).empty());
  for (std::string_view name : kGameFiles)
    EXPECT_TRUE(bytes_of(file(name)) == bytes_of(again / name)) << name;
  std::error_code ec;
  fs::remove_all(again, ec);
}

}  // namespace
}  // namespace picgen
