// PNG encoding through libpng.
#include <png.h>

#include "icon_files.h"

namespace icon {

const bool can_write_png = true;

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}
// Nothing is buffered on the way to the string, so there is nothing to flush.
void flush(png_structp) {}

}  // namespace

std::string png_bytes(const Image& image) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this test, which then frees both structs and
  // returns an empty string, the sign of failure for callers.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  // The address of the result string travels as libpng's I/O pointer, and append fetches it back
  // for each block of output.
  png_set_write_fn(png, &out, append, flush);
  const auto side = static_cast<png_uint_32>(image.size);
  png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  // Rows lie size * 4 bytes apart, 256 bytes for a 64-pixel icon.
  for (int y = 0; y < image.size; ++y)
    png_write_row(png, const_cast<png_bytep>(image.rgba.data() +
                                             static_cast<std::size_t>(y * image.size * 4)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace icon
