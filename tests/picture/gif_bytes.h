#pragma once
// Small GIF files for the loader's tests, built from short descriptions of
// their bytes, and a scratch folder to show them from.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../fuzz/gif_seeds.h"
#include "picture/picture.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "test_machine.h"

namespace gif_bytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Bytes from a description: two hex digits are a byte, wNNN a 16-bit value
// in decimal (least significant byte first), 'text' its ASCII bytes.
inline Bytes bytes(std::string_view description) {
  Bytes out;
  std::size_t i = 0;
  while (i < description.size()) {
    const char c = description[i];
    if (c == ' ' || c == '\n' || c == '|') {
      ++i;
    } else if (c == '\'') {
      const std::size_t end = description.find('\'', i + 1);
      for (std::size_t k = i + 1; k < end; ++k)
        out.push_back(static_cast<std::uint8_t>(description[k]));
      i = end + 1;
    } else if (c == 'w') {
      std::size_t end = i + 1;
      while (end < description.size() && description[end] >= '0' && description[end] <= '9') ++end;
      const auto v =
          static_cast<unsigned>(std::stoul(std::string(description.substr(i + 1, end - i - 1))));
      out.push_back(static_cast<std::uint8_t>(v & 0xFF));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
      i = end;
    } else {
      out.push_back(static_cast<std::uint8_t>(
          std::stoul(std::string(description.substr(i, 2)), nullptr, 16)));
      i += 2;
    }
  }
  return out;
}

// LZW codes packed lowest bit first, each as wide as the decoder reads it at
// that point: the width starts at min_code_size + 1 and grows after each
// code that adds a table entry (any but a clear code, the end code and the
// first code after a clear), once the next free code passes the mask.
inline Bytes pack_codes(int min_code_size, const std::vector<int>& codes) {
  gif_seeds::CodeWriter writer(min_code_size);
  for (const int code : codes) writer.put(code);
  return writer.finish();
}

// Pixels as one literal code each: a clear code, the pixels, the end code.
inline Bytes literal_codes(int min_code_size, const std::vector<int>& pixels) {
  std::vector<int> codes{1 << min_code_size};
  codes.insert(codes.end(), pixels.begin(), pixels.end());
  codes.push_back((1 << min_code_size) + 1);
  return pack_codes(min_code_size, codes);
}

// Data cut into sub-blocks of `block_size` bytes, then the empty one.
inline Bytes sub_blocks(const Bytes& data, std::size_t block_size = 255, bool terminate = true) {
  Bytes out;
  for (std::size_t i = 0; i < data.size(); i += block_size) {
    const std::size_t n = std::min(block_size, data.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  if (terminate) out.push_back(0);
  return out;
}

// A header with a global table of four colours: 0 black, 1 red, 2 green,
// 3 blue (components 0 or 252, 63 in the palette).
inline Bytes header4() {
  return bytes("'GIF89a' w320 w200 81 00 00 | 000000 fc0000 00fc00 0000fc");
}

// A header without a global table.
inline Bytes bare_header() { return bytes("'GIF89a' w320 w200 00 00 00"); }

struct Image {
  int left = 0;
  int top = 0;
  int width = 1;
  int height = 1;
  int flags = 0;  // 0x80 local table, 0x40 interlaced, bits 0-2 its size
  Bytes local_table;
  int min_code_size = 2;
  Bytes data;  // sub-blocks, the empty one included
};

inline Bytes word(int v) {
  return Bytes{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)};
}

inline Bytes image_block(const Image& image) {
  Bytes out{0x2C};
  out = out + word(image.left) + word(image.top) + word(image.width) + word(image.height);
  out.push_back(static_cast<std::uint8_t>(image.flags));
  out = out + image.local_table;
  out.push_back(static_cast<std::uint8_t>(image.min_code_size));
  return out + image.data;
}

// An image whose data is the given codes, packed into sub-blocks.
inline Image coded_image(int left, int top, int width, int height, const std::vector<int>& codes,
                         int min_code_size = 2, int flags = 0) {
  Image image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.flags = flags;
  image.min_code_size = min_code_size;
  image.data = sub_blocks(pack_codes(min_code_size, codes));
  return image;
}

// An image whose pixels are given one literal code each.
inline Image literal_image(int left, int top, int width, int height, const std::vector<int>& pixels,
                           int flags = 0, int min_code_size = 2) {
  Image image = coded_image(left, top, width, height, {}, min_code_size, flags);
  image.data = sub_blocks(literal_codes(min_code_size, pixels));
  return image;
}

inline const Bytes trailer{0x3B};

inline void write_file(const std::filesystem::path& name, const Bytes& content) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(content.data()),
            static_cast<std::streamsize>(content.size()));
}

// A scratch folder that is the current directory while a test runs.
class PictureFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    // A folder of its own: create_directory says false for a name in use.
    std::random_device random;
    for (int tries = 0; tries < 100 && folder_.empty(); ++tries) {
      const auto candidate =
          std::filesystem::temp_directory_path() / ("voldram-picture-" + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(candidate, ec)) folder_ = candidate;
    }
    ASSERT_FALSE(folder_.empty());
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(folder_, ec);
  }

  std::filesystem::path folder_;

 private:
  std::filesystem::path previous_;
};

// The screen as a test sees it: in the graphics mode, the console homed.
inline void start_screen(testing_support::TestMachine& t) { platform::set_graphics_mode(*t); }

// Shows `name` on `t` with the loader; the exit status as TestMachine::run
// gives it (-1 when show_picture returned).
inline int show(testing_support::TestMachine& t, const std::string& name, float frame_delay = 0) {
  std::string file_name = name;
  return t.run([&](platform::Machine& m) { picture::show_picture(m, file_name, frame_delay); });
}

// The framebuffer's visible pixels.
inline std::vector<std::uint8_t> screen_pixels(const testing_support::TestMachine& t) {
  std::vector<std::uint8_t> pixels(platform::visible_bytes);
  for (std::uint32_t i = 0; i < platform::visible_bytes; ++i) {
    pixels[i] = platform::load_byte(t.machine->display.framebuffer.bytes[i]);
  }
  return pixels;
}

inline std::array<std::uint8_t, 768> palette_of(const testing_support::TestMachine& t) {
  std::array<std::uint8_t, 768> p{};
  for (std::size_t i = 0; i < p.size(); ++i)
    p[i] = platform::load_byte(t.machine->display.palette.components[i]);
  return p;
}

}  // namespace gif_bytes
