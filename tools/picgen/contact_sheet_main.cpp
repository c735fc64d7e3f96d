// voldram-picgen-sheet OUT.png FOLDER [--columns N] [--scale N] [FILE.gif...]
// Lays the pictures of FOLDER out as one PNG at the 4:3 shape of the screen
// they are shown on (each 320x200 picture stretched to 320x240, nearest
// pixel), every one named under it in the console font: the whole set at a
// glance. Without FILE arguments it shows all 35, in the set's order.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gif_view.h"
#include "pictures.h"
#include "platform/font.h"

namespace {

constexpr int kShownHeight = 240;  // 200 rows as a 4:3 screen shows them
constexpr int kGap = 6;
constexpr int kLabel = 12;  // a row of the console font and some air
constexpr std::uint8_t kBackground = 32;

struct Sheet {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  void put(int x, int y, picgen::Rgb c) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    std::uint8_t* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
};

void label(Sheet& sheet, const std::string& text, int x, int y) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const platform::Glyph& g = platform::font_glyph(static_cast<std::uint8_t>(text[i]));
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if ((g[static_cast<std::size_t>(r)] >> (7 - c)) & 1)
          sheet.put(x + static_cast<int>(i) * 8 + c, y + r, picgen::rgb(220, 220, 220));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: voldram-picgen-sheet OUT.png FOLDER [--columns N] [--scale N] "
                 "[FILE.gif...]\n");
    return 2;
  }
  const std::string folder = argv[2];
  int columns = 5, scale = 1;
  std::vector<std::string> names;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--columns") == 0 && i + 1 < argc)
      columns = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
      scale = std::atoi(argv[++i]);
    else
      names.emplace_back(argv[i]);
  }
  if (names.empty())
    for (const picgen::PictureSpec& listing : picgen::picture_set())
      names.emplace_back(listing.file_name);
  if (columns < 1 || scale < 1) return 2;
  columns = std::min<int>(columns, static_cast<int>(names.size()));
  const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
  const int cell_w = picgen::kScreenWidth * scale, cell_h = kShownHeight * scale;

  Sheet sheet;
  sheet.width = kGap + columns * (cell_w + kGap);
  sheet.height = kGap + rows * (cell_h + kLabel + kGap);
  sheet.rgb.assign(static_cast<std::size_t>(sheet.width * sheet.height * 3), kBackground);
  for (std::size_t n = 0; n < names.size(); ++n) {
    auto view = std::make_unique<picgen::ScreenView>();
    if (std::string e = picgen::view_gif(folder + "/" + names[n], *view); !e.empty()) {
      std::fprintf(stderr, "%s\n", e.c_str());
      return 1;
    }
    const int ox = kGap + static_cast<int>(n) % columns * (cell_w + kGap);
    const int oy = kGap + static_cast<int>(n) / columns * (cell_h + kLabel + kGap);
    for (int y = 0; y < cell_h; ++y)
      for (int x = 0; x < cell_w; ++x) {
        const int sx = x / scale, sy = y * picgen::kScreenHeight / cell_h;
        sheet.put(
            ox + x, oy + y,
            view->palette[view->pixels[static_cast<std::size_t>(sy * picgen::kScreenWidth + sx)]]);
      }
    label(sheet, names[n], ox, oy + cell_h + 3);
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(sheet.width);
  image.height = static_cast<png_uint_32>(sheet.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, argv[1], 0, sheet.rgb.data(), sheet.width * 3, nullptr)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], image.message);
    return 1;
  }
  return 0;
}
