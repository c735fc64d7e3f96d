#include "hosts/headless/snapshot.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <memory>

namespace hosts::headless {

// The platform's records and services, which this host serves.
using namespace platform;

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool write_snapshot(const std::filesystem::path& path, const platform::Display& display) {
  std::array<std::uint8_t, visible_bytes> pixels{};
  for (std::uint32_t i = 0; i < visible_bytes; ++i)
    pixels[i] = load_byte(display.framebuffer.bytes[i]);
  std::array<png_color, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    auto widen = [&](int k) {
      const int c = load_byte(display.palette.components[3 * i + k]) & 63;
      return static_cast<png_byte>((c << 2) | (c >> 4));
    };
    colours[i] = png_color{widen(0), widen(1), widen(2)};
  }

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), 256);
  png_write_info(png, info);
  for (int y = 0; y < screen_height; ++y) png_write_row(png, pixels.data() + y * screen_width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace hosts::headless
