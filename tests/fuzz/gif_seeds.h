#pragma once
// GIF files for the fuzzers' seeds and the cross-checks, built from their
// LZW codes: among them those whose image data fills the decoder's table to
// its 4096 codes, which no fuzzer comes upon.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gif_seeds {

using Bytes = std::vector<std::uint8_t>;

constexpr int table_size = 4096;
constexpr int max_width = 12;

// LZW codes packed lowest bit first, each as wide as the decoder reads it:
// a code that adds a table entry (any but a clear code, the end code and
// the first code after a clear) widens the next once the table passes the
// mask, up to 12 bits. Counts the pixels the codes stand for, so that an
// image can be given exactly as many.
struct CodeWriter {
  explicit CodeWriter(int min_code_size)
      : clear(1 << min_code_size), start_width(min_code_size + 1) {
    lengths.fill(1);
    reset();
  }

  void reset() {
    width = start_width;
    next_free = clear + 2;
  }

  void put(int code) {
    acc |= static_cast<std::uint64_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
    if (code == clear) {
      reset();
      after_clear = true;
      return;
    }
    if (code == clear + 1) return;
    int length = 1;
    if (!after_clear) {
      // A code past the table (a bad code in a test) stands for nothing known.
      length = code == next_free ? previous + 1 : code < table_size ? lengths[code] : 1;
      if (next_free < table_size) {
        lengths[next_free] = previous + 1;
        ++next_free;
        if (next_free > (1 << width) - 1 && width < max_width) ++width;
      }
    }
    pixels += length;
    previous = length;
    after_clear = false;
  }

  // Pixel codes up to `total` pixels.
  void pad_to(int total) {
    while (pixels < total) put(pixels % clear);
  }

  Bytes finish() {
    if (bits > 0) out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
    bits = 0;
    acc = 0;
    return out;
  }

  const int clear;
  const int start_width;
  int width = 0;
  int next_free = 0;
  bool after_clear = false;
  std::array<int, table_size> lengths{};  // of each code's string
  int previous = 0;                       // the length of the last code's string
  int pixels = 0;
  std::uint64_t acc = 0;
  int bits = 0;
  Bytes out;
};

inline Bytes word(int v) {
  return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)};
}

inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

struct Image {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::uint8_t flags = 0;  // 0x40 interlaced; no local tables here
  int min_code_size = 2;
  Bytes codes;  // packed, cut into sub-blocks and the empty one
};

inline Bytes sub_blocks(const Bytes& data) {
  Bytes out;
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  out.push_back(0);
  return out;
}

// A GIF of `images`, with a global table of four entries (black, red,
// green, blue) or none, and a trailer.
inline Bytes gif(const std::vector<Image>& images, bool global_table = true,
                 const std::string& signature = "GIF89a") {
  Bytes out(signature.begin(), signature.end());
  append(out, word(320));
  append(out, word(200));
  if (global_table) {
    append(out, {0x81, 0, 0, 0, 0, 0, 252, 0, 0, 0, 252, 0, 0, 0, 252});
  } else {
    append(out, {0, 0, 0});
  }
  for (const Image& image : images) {
    out.push_back(0x2C);
    for (const int v : {image.left, image.top, image.width, image.height}) append(out, word(v));
    out.push_back(image.flags);
    out.push_back(static_cast<std::uint8_t>(image.min_code_size));
    append(out, sub_blocks(image.codes));
  }
  out.push_back(0x3B);
  return out;
}

inline Bytes codes(int min_code_size, const std::vector<int>& list) {
  CodeWriter w(min_code_size);
  for (const int code : list) w.put(code);
  return w.finish();
}

// A clear code, then pixel codes until the table is full: each adds an
// entry, so the table fills in the fewest bytes.
inline void fill_table(CodeWriter& w) {
  const int colours = w.clear;
  w.put(w.clear);
  for (int i = 0; w.next_free < table_size; ++i) w.put(i * 7 % colours);
}

// After the table is full: pixel codes, the last table code and one in the
// middle, all 12 bits wide and adding nothing.
inline void go_on_full(CodeWriter& w, int codes) {
  for (int i = 0; i < codes; ++i) w.put(i % 3 == 0 ? table_size - 1 - i : i % w.clear);
}

struct Seed {
  std::string name;
  Bytes bytes;
  // Codes for pixels of more than 8 bits, which the loader reads and the
  // format and giflib do not.
  bool wide_pixels = false;
};

// Image data that fills the table, goes on full for `more` codes, then
// (with `clear_after`) a clear and 20 codes, with `pixels` pixels in all.
inline Bytes full_table_codes(int min_code_size, int more, bool clear_after, int pixels) {
  CodeWriter w(min_code_size);
  fill_table(w);
  go_on_full(w, more);
  if (clear_after) {
    w.put(w.clear);
    for (int i = 0; i < 20; ++i) w.put(w.clear - 1 - i);
  }
  w.pad_to(pixels);
  w.put(w.clear + 1);
  return w.finish();
}

// Images whose data fills the table to its 4096 codes, each with as many
// pixels as its codes give, as a decoder that counts them wants.
inline std::vector<Seed> full_table_seeds() {
  return {
      // 8-bit codes: the table fills through every width from 9 to 12, goes
      // on full, then a clear starts it again at 9 bits.
      {"full-table-deferred-clear.gif",
       gif({{0, 0, 64, 64, 0, 8, full_table_codes(8, 40, true, 64 * 64)}})},
      // 2-bit codes, interlaced and clipped at the right and bottom edges:
      // full, then the end code with no clear.
      {"full-table-interlaced.gif",
       gif({{300, 150, 40, 104, 0x40, 2, full_table_codes(2, 30, false, 40 * 104)}})},
      // 11-bit codes start at 12 bits: the width never grows.
      {"full-table-12-bit.gif",
       gif({{0, 0, 320, 8, 0, 11, full_table_codes(11, 10, false, 320 * 8)}}), true},
  };
}

}  // namespace gif_seeds
