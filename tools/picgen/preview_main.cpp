// voldram-picgen-preview OUT.png [--scale N] [--columns N] [--crop X,Y,W,H] FILE.gif...
// Writes the GIF files side by side as one PNG, as the game would show them.

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gif_view.h"

namespace {

// Expects rgb to hold width * height * 3 bytes, rows from the top with no padding. Returns false
// if the file can't be opened or libpng reports an error.
bool write_png(const char* path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so it must be set before the writing
  // calls below. The branch then frees the structs and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) *
                                                              static_cast<std::size_t>(width) * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: voldram-picgen-preview OUT.png [--scale N] [--columns N] [--crop X,Y,W,H] "
                 "FILE.gif...\n");
    return 2;
  }
  int scale = 1, columns = 3;
  int crop_x = 0, crop_y = 0, crop_w = picgen::kScreenWidth, crop_h = picgen::kScreenHeight;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    // An option needs a value after it; as the very last argument it is taken for a file name.
    // atoi gives 0 for text that is not a number, which the check after the loop turns away.
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
      scale = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--columns") == 0 && i + 1 < argc)
      columns = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--crop") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &crop_x, &crop_y, &crop_w, &crop_h) != 4) return 2;
      // The corner is clamped first because the size limits depend on it: X = 300 with W = 50
      // leaves a width of 20.
      crop_x = std::clamp(crop_x, 0, picgen::kScreenWidth - 1);
      crop_y = std::clamp(crop_y, 0, picgen::kScreenHeight - 1);
      crop_w = std::clamp(crop_w, 1, picgen::kScreenWidth - crop_x);
      crop_h = std::clamp(crop_h, 1, picgen::kScreenHeight - crop_y);
    } else
      files.emplace_back(argv[i]);
  }
  if (files.empty() || scale < 1 || columns < 1) return 2;
  // Fewer files than columns would leave empty cells on the right, so the sheet shrinks to fit.
  // Rows are rounded up: 7 files in 3 columns take (7 + 2) / 3 = 3 rows.
  columns = std::min<int>(columns, static_cast<int>(files.size()));
  const int rows = (static_cast<int>(files.size()) + columns - 1) / columns;
  const int gap = 4;
  // Each cell carries its gap on the right and below, and the sheet drops the last one: two full
  // screens at scale 1 give 2 * 324 - 4 = 644 pixels.
  const int cell_w = crop_w * scale + gap, cell_h = crop_h * scale + gap;
  const int width = columns * cell_w - gap, height = rows * cell_h - gap;
  // The fill value stays visible as dark grey in the gaps and in unused cells of the last row.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width * height * 3), 40);
  for (std::size_t n = 0; n < files.size(); ++n) {
    auto view = std::make_unique<picgen::ScreenView>();
    // The first file that can't be viewed ends the run before the PNG is opened, so an earlier
    // output file is left as it was.
    if (std::string e = picgen::view_gif(files[n], *view); !e.empty()) {
      std::fprintf(stderr, "%s\n", e.c_str());
      return 1;
    }
    // File 4 in 3 columns lands in column 4 % 3 = 1, row 4 / 3 = 1, both counted from 0.
    const int ox = static_cast<int>(n) % columns * cell_w,
              oy = static_cast<int>(n) / columns * cell_h;
    for (int y = 0; y < crop_h * scale; ++y)
      for (int x = 0; x < crop_w * scale; ++x) {
        // Integer division repeats each source pixel scale times both ways: at scale 2, x = 0 and
        // 1 both read crop_x.
        const int sx = crop_x + x / scale, sy = crop_y + y / scale;
        const picgen::Rgb c =
            view->palette[view->pixels[static_cast<std::size_t>(sy * picgen::kScreenWidth + sx)]];
        std::uint8_t* p = &out[static_cast<std::size_t>(((oy + y) * width + ox + x) * 3)];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
  }
  return write_png(argv[1], width, height, out) ? 0 : 1;
}
