#pragma once
// Writes a picture as a GIF file through giflib's encoder. The pictures use
// more of the format than a plain image needs (local tables, several images,
// interlacing, extensions), so that the game's loader meets all of it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "raster.h"

namespace picgen {

// 2, 4, ..., 256 entries.
using ColourTable = std::vector<Rgb>;

struct GifImage {
  int left = 0, top = 0, width = kScreenWidth, height = kScreenHeight;
  std::vector<std::uint8_t> pixels;  // width * height indices, top row first
  bool interlaced = false;
  std::optional<ColourTable> local_table;
  bool control_block = false;  // a graphic control extension before the image
};

struct GifPicture {
  std::optional<ColourTable> global_table;
  std::vector<std::string> comments;  // comment extensions after the screen descriptor
  std::vector<GifImage> images;
  bool gif89 = true;  // false writes the 87a signature; then no extension is allowed
};

// The first `count` entries of a palette as a colour table.
ColourTable table_of(const Palette& palette, int count);
// A rectangle of the canvas as one image.
GifImage image_of(const Canvas& canvas, int left, int top, int width, int height);

// Returns an empty string on success, else what went wrong.
std::string write_gif(const std::filesystem::path& path, const GifPicture& picture);

}  // namespace picgen
