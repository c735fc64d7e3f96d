/*
 * Copies canvas rectangles and palette entries into GIF pictures and writes those to disk through
 * giflib. write_gif runs check over the whole picture before it opens the output, so a rejected
 * picture leaves an existing file untouched. It then sends the version, screen descriptor,
 * comments and images in the order the format needs. Errors come back as text, and an empty string
 * means success.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <memory>

namespace picgen {

// The count must not exceed the palette's size, and only a power of two from 2 to 256 gets past
// check later.
ColourTable table_of(const Palette& palette, int count) {
  return ColourTable(palette.colours.begin(), palette.colours.begin() + count);
}

GifImage image_of(const Canvas& canvas, int left, int top, int width, int height) {
  GifImage image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.pixels.reserve(static_cast<std::size_t>(width * height));
  // Left and top are canvas coordinates, but the pixels are stored row by row from the rectangle's
  // own corner, the layout write_gif indexes with y * width.
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x)
      image.pixels.push_back(static_cast<std::uint8_t>(canvas.get(x, y)));
  return image;
}

namespace {

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using MapPtr = std::unique_ptr<ColorMapObject, MapDeleter>;

// A power of two has one bit set, which n & (n - 1) clears: 16 & 15 is 0, while 12 & 11 leaves 8.
bool valid_size(std::size_t n) { return n >= 2 && n <= 256 && (n & (n - 1)) == 0; }

// giflib copies the colours into the map, so the local vector may go. It returns null unless the
// count is a power of two, which check has ensured.
MapPtr make_map(const ColourTable& table) {
  std::vector<GifColorType> colours;
  for (const Rgb& c : table) colours.push_back({c.r, c.g, c.b});
  return MapPtr(GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
}

// Row order of GIF's four interlace passes.
std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // For height 10 the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9, so each row comes exactly
  // once.
  constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

std::string check(const GifPicture& picture) {
  if (picture.global_table && !valid_size(picture.global_table->size())) return "global table size";
  if (!picture.gif89 && (!picture.comments.empty())) return "87a file with comments";
  // An image without its own table is measured against the last one seen, local tables included,
  // just as paint_images uploads them. Zero means no table yet.
  std::size_t in_force = picture.global_table ? picture.global_table->size() : 0;
  for (const GifImage& image : picture.images) {
    if (image.local_table) {
      if (!valid_size(image.local_table->size())) return "local table size";
      in_force = image.local_table->size();
    }
    if (!picture.gif89 && image.control_block) return "87a file with a control block";
    if (in_force == 0) return "image without a colour table";
    if (image.pixels.size() != static_cast<std::size_t>(image.width * image.height))
      return "pixel count";
    for (std::uint8_t p : image.pixels)
      if (p >= in_force) return "pixel beyond the colour table";
  }
  return {};
}

}  // namespace

std::string write_gif(const std::filesystem::path& path, const GifPicture& picture) {
  if (std::string why = check(picture); !why.empty()) return path.filename().string() + ": " + why;

  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) return path.string() + ": " + GifErrorString(error);
  // The message is built before the close because closing frees the handle that holds the error
  // code.
  auto fail = [&](const char* step) {
    const std::string message =
        path.filename().string() + ": " + step + ": " + GifErrorString(gif->Error);
    EGifCloseFile(gif, &error);
    return message;
  };

  // This has to precede the screen descriptor, since giflib writes the version header along with
  // it.
  EGifSetGifVersion(gif, picture.gif89);
  MapPtr global = picture.global_table ? make_map(*picture.global_table) : nullptr;
  if (EGifPutScreenDesc(gif, kScreenWidth, kScreenHeight, 8, 0, global.get()) == GIF_ERROR)
    return fail("screen descriptor");
  for (const std::string& comment : picture.comments)
    if (EGifPutComment(gif, comment.c_str()) == GIF_ERROR) return fail("comment");

  for (const GifImage& image : picture.images) {
    if (image.control_block) {
      // Drawn over what is there and left in place; no transparency, so the
      // image covers its whole rectangle.
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSE_DO_NOT;
      gcb.UserInputFlag = false;
      gcb.DelayTime = 0;
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      GifByteType ext[4];
      const size_t len = EGifGCBToExtension(&gcb, ext);
      if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_ERROR)
        return fail("control block");
    }
    MapPtr local = image.local_table ? make_map(*image.local_table) : nullptr;
    if (EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlaced,
                         local.get()) == GIF_ERROR)
      return fail("image descriptor");
    std::vector<GifPixelType> row(static_cast<std::size_t>(image.width));
    // giflib only records the interlace flag and writes lines as they arrive, so the rows must
    // already be in pass order.
    for (int y : row_order(image.height, image.interlaced)) {
      // giflib masks the row in place, so it gets a copy.
      const auto* src = image.pixels.data() + static_cast<std::size_t>(y * image.width);
      std::copy(src, src + image.width, row.begin());
      if (EGifPutLine(gif, row.data(), image.width) == GIF_ERROR) return fail("image data");
    }
  }
  // The handle is gone after this call, so the error is read from the out parameter.
  if (EGifCloseFile(gif, &error) == GIF_ERROR)
    return path.string() + ": close: " + GifErrorString(error);
  // giflib creates the file for its owner only; the pictures are for everyone to read.
  using std::filesystem::perms;
  // With an error code the call reports failure instead of throwing; the finished file then stays
  // on disk although an error is returned.
  std::error_code ec;
  std::filesystem::permissions(
      path, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, ec);
  if (ec) return path.string() + ": " + ec.message();
  return {};
}

}  // namespace picgen
