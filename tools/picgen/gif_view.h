#pragma once
// Shows a decoded GIF the way the game's loader paints it: every image at its
// place, each colour table uploaded before its image, a local table staying in
// force for the rest of the file. Used by the preview tool and the tests.

#include <gif_lib.h>

#include <array>
#include <filesystem>
#include <string>

#include "raster.h"

namespace picgen {

struct ScreenView {
  std::array<std::uint8_t, kScreenPixels> pixels{};  // palette indices on the screen
  std::array<Rgb, 256> palette{};                    // the palette after the last upload
  // Each pixel in the colour table of the image that painted it, as a
  // viewer that scopes a local table to its own image shows it.
  std::array<Rgb, kScreenPixels> scoped{};
};

// Paints every image of a slurped file onto the view.
void paint_images(const GifFileType& gif, ScreenView& view);

// Decodes a file with giflib and paints it; returns an error text or "".
std::string view_gif(const std::filesystem::path& path, ScreenView& view);

}  // namespace picgen
