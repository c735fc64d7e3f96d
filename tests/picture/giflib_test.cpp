// Cross-check against giflib: files made by its encoder, read by our loader
// and by its decoder; the screen and the palette must be what giflib's
// pixels and tables give, placed and clipped by the loader's rules.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "../fuzz/gif_seeds.h"
#include "gif_bytes.h"
#include "giflib_codec.h"
#include "sample_pictures.h"

using namespace gif_bytes;
using namespace sample_pictures;
using giflib_codec::GifPicture;
using testing_support::TestMachine;

namespace {

using GiflibCrossCheck = PictureFolder;

// What the loader must leave behind: one colour index per screen pixel, row after row, and 256
// palette entries of three components in the DAC's 0 to 63 range.
struct Expected {
  std::vector<std::uint8_t> screen;
  std::array<std::uint8_t, 768> palette{};
};

// giflib's reading of the file, drawn by the loader's rules over a screen
// just switched to the graphics mode: images in file order, clipped at the
// screen's edges; the latest table (global, then each local one) uploaded
// before each image, entries past it kept.
Expected expected_screen(const GifPicture& decoded) {
  Expected e;
  e.screen.assign(platform::visible_bytes, 0);
  e.palette = platform::default_palette.components;
  // Points into decoded, which must outlive the loop. While it is null, images are drawn but the
  // default palette is left alone.
  const std::vector<giflib_codec::Rgb>* in_force =
      decoded.global_table.empty() ? nullptr : &decoded.global_table;
  for (const auto& image : decoded.images) {
    // A local table is not dropped after its image: a later image without one is drawn under it,
    // not under the global table again. The GIF standard limits a local table to its own image,
    // but the loader keeps it, so the prediction does too.
    if (!image.local_table.empty()) in_force = &image.local_table;
    if (in_force != nullptr) {
      // A table has at most 256 entries, so the highest index is 3 * 255 + 2 = 767, the palette's
      // last. A table of 4 entries replaces components 0 to 11 only. Dividing by 4 turns 8 bits
      // into 6: 255 becomes 63.
      for (std::size_t i = 0; i < in_force->size(); ++i) {
        e.palette[3 * i] = (*in_force)[i].r / 4;
        e.palette[3 * i + 1] = (*in_force)[i].g / 4;
        e.palette[3 * i + 2] = (*in_force)[i].b / 4;
      }
    }
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int sx = image.left + x;
        const int sy = image.top + y;
        // Offsets in a GIF are unsigned, so only the right and bottom edges need a test. An image
        // of 50 by 50 at (300, 180) keeps its first 20 columns and first 20 rows.
        if (sx < platform::screen_width && sy < platform::screen_height) {
          // The pixels are already in top-to-bottom order, even for an interlaced image, so y is
          // used as it stands. Later images overwrite earlier ones.
          e.screen[static_cast<std::size_t>(sy) * platform::screen_width + sx] =
              image.pixels[static_cast<std::size_t>(y) * image.width + x];
        }
      }
    }
  }
  return e;
}

// Shows pic.gif on a fresh screen and compares screen and palette with
// what giflib's reading predicts.
void expect_loader_draws(TestMachine& t, const Expected& expected) {
  start_screen(t);
  // A failed assertion here leaves only this function; the calling test goes on with its next
  // statement.
  ASSERT_EQ(show(t, "pic.gif"), -1);
  const auto screen = screen_pixels(t);
  std::size_t differ = 0;
  // Differences are counted, so a bad picture gives one failure with a number and not one for each
  // pixel.
  for (std::size_t i = 0; i < screen.size(); ++i) differ += screen[i] != expected.screen[i];
  EXPECT_EQ(differ, 0U);
  EXPECT_EQ(palette_of(t), expected.palette);
}

GifPicture make_picture(int sw, int sh, std::vector<giflib_codec::Rgb> global,
                        std::vector<GifImage> images) {
  GifPicture p;
  p.screen_width = sw;
  p.screen_height = sh;
  p.global_table = std::move(global);
  p.images = std::move(images);
  return p;
}

}  // namespace

// Each picture is encoded by giflib, read back by giflib to form the prediction, and then shown by
// the loader from the same bytes. The pixels read back are not compared with the source picture;
// only the number of images is.
TEST_F(GiflibCrossCheck, EncodedByGiflibDecodedAlike) {
  const auto ramp256 = colour_ramp(256);
  const auto ramp16 = colour_ramp(16);
  const auto four =
      std::vector<giflib_codec::Rgb>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::vector<GifImage> every_depth;
  // Tables of 2, 4, 8 and so on to 256 colours, interlaced at even bits. The images step 40
  // columns to the right and are 37 wide, so none covers another; the last ends at column 317 and
  // row 183, still on the screen.
  for (int bits = 1; bits <= 8; ++bits) {
    const int colours = 1 << bits;
    every_depth.push_back(image_of(40 * (bits - 1), 20 * bits, 37, 23, noisy(37, 23, bits, colours),
                                   bits % 2 == 0, colour_ramp(colours)));
  }
  // The small interlaced images leave passes empty: height 3 gives rows 0, 2, 1 with nothing in
  // the second pass, and height 2 gives rows 0, 1 with nothing in the second and third. Among the
  // local tables, the third image has none and so takes the four colours of the second.
  const struct {
    const char* what;
    GifPicture picture;
  } cases[] = {
      {"one photo-like image filling the screen",
       make_picture(320, 200, ramp256, {image_of(0, 0, 320, 200, photo_like(320, 200, 1))})},
      {"noise in 256 colours: full tables and clear codes",
       make_picture(320, 200, ramp256, {image_of(0, 0, 320, 200, noisy(320, 200, 2))})},
      {"flat colour with long runs",
       make_picture(320, 200, ramp256, {image_of(0, 0, 320, 200, flat(320, 200))})},
      {"several images, local tables, the latest table stays in force",
       make_picture(320, 200, ramp16,
                    {image_of(10, 10, 100, 50, noisy(100, 50, 3, 16)),
                     image_of(200, 100, 64, 64, noisy(64, 64, 4, 4), false, four),
                     image_of(0, 0, 30, 30, noisy(30, 30, 5, 4)),
                     image_of(150, 20, 20, 90, photo_like(20, 90, 6), false, ramp256)})},
      {"interlaced images", make_picture(320, 200, ramp256,
                                         {image_of(0, 0, 320, 200, photo_like(320, 200, 7), true),
                                          image_of(5, 7, 97, 61, noisy(97, 61, 8), true),
                                          image_of(200, 150, 9, 3, noisy(9, 3, 9), true),
                                          image_of(250, 150, 9, 2, noisy(9, 2, 10), true)})},
      {"offsets and sizes past the screen",
       make_picture(1200, 1000, ramp256,
                    {image_of(0, 0, 400, 300, photo_like(400, 300, 11)),
                     image_of(300, 180, 50, 50, noisy(50, 50, 12)),
                     image_of(330, 10, 20, 20, noisy(20, 20, 13)),
                     image_of(10, 210, 30, 30, noisy(30, 30, 14)),
                     image_of(0, 0, 1100, 900, photo_like(1100, 900, 15), true)})},
      {"long and thin", make_picture(2100, 600, ramp256,
                                     {image_of(160, 0, 1, 500, noisy(1, 500, 16)),
                                      image_of(0, 100, 2000, 3, photo_like(2000, 3, 17))})},
      {"every table size", make_picture(320, 200, {}, every_depth)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = giflib_codec::encode(c.picture);
    ASSERT_FALSE(file.empty());
    const auto decoded = giflib_codec::decode(file);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->images.size(), c.picture.images.size());
    const Expected expected = expected_screen(*decoded);

    write_file("pic.gif", file);
    TestMachine t;
    expect_loader_draws(t, expected);
    EXPECT_EQ(t->console.row, 1);  // no message
  }
}

// The decoder's table filled to its 4096 codes and going on at 12 bits, then
// a clear code (the encoders' deferred clear) or the end code: files that
// giflib's encoder does not write, made code by code for the fuzzer's seeds.
TEST_F(GiflibCrossCheck, FullTableDecodedAlike) {
  // These bytes are ready-made, so there is no source picture to hold the image count against;
  // giflib's reading is the only reference.
  for (const auto& seed : gif_seeds::full_table_seeds()) {
    if (seed.wide_pixels) continue;
    SCOPED_TRACE(seed.name);
    const auto decoded = giflib_codec::decode(seed.bytes);
    ASSERT_TRUE(decoded.has_value());
    write_file("pic.gif", seed.bytes);
    TestMachine t;
    expect_loader_draws(t, expected_screen(*decoded));
    EXPECT_EQ(t->console.row, 1);  // no message
  }
}

namespace {

// ImageMagick's own convert, not a stand-in of that name.
bool have_imagemagick() {
  // If the program is absent, the shell still starts and popen succeeds; the output is then empty
  // and found stays false.
  std::FILE* p = popen("/usr/bin/convert -version 2>/dev/null", "r");
  if (p == nullptr) return false;
  std::array<char, 256> line{};
  bool found = false;
  while (std::fgets(line.data(), line.size(), p) != nullptr) {
    if (std::string_view(line.data()).find("ImageMagick") != std::string_view::npos) found = true;
  }
  pclose(p);
  return found;
}

// A binary PPM of `pixels` coloured through `table`.
void write_ppm(const std::string& name, int width, int height,
               const std::vector<std::uint8_t>& pixels,
               const std::vector<giflib_codec::Rgb>& table) {
  // The table is indexed unchecked, so it must have an entry for every value in pixels. The stream
  // closes on return, which completes the file before convert is run on it.
  std::ofstream out(name, std::ios::binary);
  out << "P6\n" << width << ' ' << height << "\n255\n";
  for (const std::uint8_t p : pixels) {
    const auto& c = table[p];
    out.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
  }
}

// A file that cannot be opened gives empty bytes, which the decoder then refuses.
Bytes read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Convert chooses the tables and the pixel indices itself, so the prediction rests on giflib's
// reading of its output, not on the pixels written to the PPM files.
TEST_F(GiflibCrossCheck, EncodedByImageMagickDecodedAlike) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto ramp = colour_ramp(256);
  write_ppm("photo.ppm", 320, 200, photo_like(320, 200, 21), ramp);
  write_ppm("noise.ppm", 150, 90, noisy(150, 90, 22, 200), ramp);
  write_ppm("big.ppm", 500, 260, photo_like(500, 260, 23), ramp);
  // The offset case covers columns 250 to 399 and rows 150 to 239, so only its first 70 columns
  // and 50 rows are on the screen.
  const struct {
    const char* what;
    const char* arguments;
  } cases[] = {
      {"a photo-like screen", "photo.ppm"},
      {"interlaced", "photo.ppm -interlace GIF"},
      {"noise placed at an offset", "noise.ppm -repage 400x300+250+150"},
      {"larger than the screen", "big.ppm"},
      {"in 16 colours", "photo.ppm -colors 16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a convert that wrote nothing could leave the previous case's picture to be
    // tested again.
    std::filesystem::remove("pic.gif");
    const std::string command = std::string("/usr/bin/convert ") + c.arguments + " pic.gif";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto decoded = giflib_codec::decode(read_file("pic.gif"));
    ASSERT_TRUE(decoded.has_value());
    // With no images the prediction would be a blank screen and the default palette, which a
    // loader that drew nothing would match.
    ASSERT_FALSE(decoded->images.empty());
    const Expected expected = expected_screen(*decoded);

    TestMachine t;
    expect_loader_draws(t, expected);
  }
}
