/*
 * Decodes a GIF with giflib and replays its images in file order onto a fixed screen, keeping two
 * colour readings of the painted pixels. view_gif owns the giflib handle and lends the slurped
 * file to paint_images, which writes only into the caller's view.
 */
#include "gif_view.h"

namespace picgen {

void paint_images(const GifFileType& gif, ScreenView& view) {
  const ColorMapObject* in_force = gif.SColorMap;
  for (int i = 0; i < gif.ImageCount; ++i) {
    const SavedImage& image = gif.SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    if (d.ColorMap) in_force = d.ColorMap;
    // Unlike in_force, this goes back to the global table for an image without a local one, so the
    // two readings can differ after a local table.
    const ColorMapObject* own = d.ColorMap ? d.ColorMap : gif.SColorMap;
    if (in_force)
      for (int c = 0; c < in_force->ColorCount; ++c) {
        const GifColorType& e = in_force->Colors[c];
        view.palette[static_cast<std::size_t>(c)] = rgb(e.Red, e.Green, e.Blue);
      }
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int sx = d.Left + x, sy = d.Top + y;
        if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) continue;
        const std::uint8_t p = image.RasterBits[y * d.Width + x];
        const auto at = static_cast<std::size_t>(sy * kScreenWidth + sx);
        view.pixels[at] = p;
        if (own && p < own->ColorCount) {
          const GifColorType& e = own->Colors[p];
          view.scoped[at] = rgb(e.Red, e.Green, e.Blue);
        }
      }
  }
}

std::string view_gif(const std::filesystem::path& path, ScreenView& view) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return path.string() + ": " + GifErrorString(error);
  std::string result;
  // A failed slurp paints nothing, so the view keeps what it held.
  if (DGifSlurp(gif) == GIF_ERROR)
    result = path.string() + ": " + GifErrorString(gif->Error);
  else
    paint_images(*gif, view);
  DGifCloseFile(gif, &error);
  return result;
}

}  // namespace picgen
