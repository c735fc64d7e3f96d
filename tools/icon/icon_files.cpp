/*
 * Turns drawn icons into the contents of files, held in strings; nothing is written to disk here.
 * One function spells the pixels out as a C++ array definition, the other sets an ICO directory in
 * front of images already encoded as PNG. The directory's fields go through the two put helpers,
 * which append the low byte first as the format demands.
 */
#include "icon_files.h"

#include <cstdint>

namespace icon {

namespace {

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::string window_icon_source(const Image& image) {
  std::string out =
      "// Made by voldram-icon from the game's icon drawing; not to be edited.\n"
      "#include \"hosts/sdl/window_icon.h\"\n\n"
      "namespace hosts::sdl {\n\n"
      "static_assert(kWindowIconSize == " +
      std::to_string(image.size) +
      ");\n\n"
      "const std::array<std::uint8_t, kWindowIconBytes> kWindowIcon{{\n";
  // A line break after every 24th value puts six RGBA pixels on a line.
  for (std::size_t i = 0; i < image.rgba.size(); ++i) {
    out += std::to_string(image.rgba[i]);
    out += (i + 1) % 24 == 0 ? ",\n" : ",";
  }
  out += "}};\n\n}  // namespace hosts::sdl\n";
  return out;
}

// Entry i pairs sizes[i] with pngs[i], so sizes needs at least as many elements as pngs, in the
// same order.
std::string ico_bytes(std::span<const int> sizes, std::span<const std::string> pngs) {
  // ICONDIR, then one ICONDIRENTRY per image, then the images themselves.
  std::string out;
  put16(out, 0);
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<unsigned>(pngs.size()));
  // The first image follows the 6-byte header and the 16-byte entries: with six images it starts
  // at byte 102.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pngs.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const unsigned side = sizes[i] >= 256 ? 0 : static_cast<unsigned>(sizes[i]);  // 0 means 256
    out += static_cast<char>(side);
    out += static_cast<char>(side);
    out += '\0';  // no palette
    out += '\0';
    put16(out, 1);   // colour planes
    put16(out, 32);  // bits per pixel
    put32(out, static_cast<std::uint32_t>(pngs[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(pngs[i].size());
  }
  for (const std::string& png : pngs) out += png;
  return out;
}

}  // namespace icon
