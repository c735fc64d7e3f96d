#pragma once
// The icon's file forms.

#include <span>
#include <string>

#include "icon_art.h"

namespace icon {

// A C++ source defining hosts::sdl::kWindowIcon (window_icon.h).
std::string window_icon_source(const Image& image);

// Whether this build can encode PNG (it has libpng).
extern const bool can_write_png;
// The image as a PNG file; empty when it cannot be encoded.
std::string png_bytes(const Image& image);

// An ICO file holding the PNG files, one entry per size.
std::string ico_bytes(std::span<const int> sizes, std::span<const std::string> pngs);

}  // namespace icon
