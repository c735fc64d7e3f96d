#pragma once
// Screen snapshots: 320×200 8-bit indexed PNG files holding the framebuffer's
// bytes as they are and the palette widened from 6 to 8 bits.

#include <filesystem>

#include "platform/display.h"

namespace hosts::headless {

// Writes the visible screen; false when the file cannot be written.
bool write_snapshot(const std::filesystem::path& path, const platform::Display& display);

}  // namespace hosts::headless
