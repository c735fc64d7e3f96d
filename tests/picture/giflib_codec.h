#pragma once
// GIF files made and read by giflib, an encoder and decoder independent of
// ours, for cross-checks and benchmarks.

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace giflib_codec {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct GifImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<Rgb> local_table;      // empty: none
  std::vector<std::uint8_t> pixels;  // width × height, top row first
};

struct GifPicture {
  int screen_width = 320;
  int screen_height = 200;
  std::vector<Rgb> global_table;  // empty: none
  std::vector<GifImage> images;
};

namespace detail {

inline int write_bytes(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t pos;
};

inline int read_bytes(GifFileType* gif, GifByteType* data, int n) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const auto take = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(n), r->bytes->size() - r->pos));
  std::memcpy(data, r->bytes->data() + r->pos, static_cast<std::size_t>(take));
  r->pos += static_cast<std::size_t>(take);
  return take;
}

// A giflib colour map of a power-of-two size holding `table`; null for none.
inline ColorMapObject* make_map(const std::vector<Rgb>& table) {
  if (table.empty()) return nullptr;
  int size = 2;
  while (size < static_cast<int>(table.size())) size *= 2;
  std::vector<GifColorType> colours(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < table.size(); ++i) colours[i] = {table[i].r, table[i].g, table[i].b};
  return GifMakeMapObject(size, colours.data());
}

// Image rows in the order the file holds them.
inline std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr std::array<int, 4> start{0, 4, 2, 1};
  constexpr std::array<int, 4> step{8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  }
  return rows;
}

}  // namespace detail

// The file giflib's encoder makes of `picture`; empty if it refuses.
inline std::vector<std::uint8_t> encode(const GifPicture& picture) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, detail::write_bytes, &error);
  if (gif == nullptr) return {};
  EGifSetGifVersion(gif, true);
  bool ok = true;
  ColorMapObject* global = detail::make_map(picture.global_table);
  ok = EGifPutScreenDesc(gif, picture.screen_width, picture.screen_height, 8, 0, global) == GIF_OK;
  GifFreeMapObject(global);
  for (const GifImage& image : picture.images) {
    if (!ok) break;
    ColorMapObject* local = detail::make_map(image.local_table);
    // giflib forgets its copy of the previous image's local table when the
    // next image has none; free it here so that nothing leaks.
    if (local == nullptr && gif->Image.ColorMap != nullptr) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    ok = EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlaced,
                          local) == GIF_OK;
    GifFreeMapObject(local);
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.width));
    for (const int y : detail::row_order(image.height, image.interlaced)) {
      if (!ok) break;
      std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width,
                  line.begin());
      ok = EGifPutLine(gif, line.data(), image.width) == GIF_OK;
    }
  }
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) return {};
  return out;
}

// What giflib's DGifSlurp reads of a file: the images with their pixels in
// top-to-bottom order, and the colour tables.
inline std::optional<GifPicture> decode(const std::vector<std::uint8_t>& bytes) {
  detail::Reader reader{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, detail::read_bytes, &error);
  if (gif == nullptr) return std::nullopt;
  std::optional<GifPicture> result;
  if (DGifSlurp(gif) == GIF_OK) {
    auto table_of = [](const ColorMapObject* map) {
      std::vector<Rgb> table;
      if (map == nullptr) return table;
      for (int i = 0; i < map->ColorCount; ++i) {
        table.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
      }
      return table;
    };
    GifPicture picture;
    picture.screen_width = gif->SWidth;
    picture.screen_height = gif->SHeight;
    picture.global_table = table_of(gif->SColorMap);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& saved = gif->SavedImages[i];
      GifImage image;
      image.left = saved.ImageDesc.Left;
      image.top = saved.ImageDesc.Top;
      image.width = saved.ImageDesc.Width;
      image.height = saved.ImageDesc.Height;
      image.interlaced = saved.ImageDesc.Interlace;
      image.local_table = table_of(saved.ImageDesc.ColorMap);
      const auto count =
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
      image.pixels.assign(saved.RasterBits, saved.RasterBits + count);
      picture.images.push_back(std::move(image));
    }
    result = std::move(picture);
  }
  DGifCloseFile(gif, &error);
  return result;
}

}  // namespace giflib_codec
