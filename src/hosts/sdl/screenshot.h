#pragma once
// F12's screenshot: the screen as the window shows it, at 4:3 and 1280×960,
// into the user's pictures folder; a PNG where the build has libpng, else a
// BMP through SDL.

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::sdl {

inline constexpr int screenshot_width = 1280;
inline constexpr int screenshot_height = 960;

// The 320×200 frame of 0xAARRGGBB pixels scaled to 1280×960 RGB bytes, row
// after row: each pixel 4 wide and 4.8 tall.
std::vector<std::uint8_t> screenshot_pixels(const std::array<std::uint32_t, 64000>& frame);

// An environment variable's value, or null.
using EnvLookup = std::function<const char*(const char*)>;

// XDG_PICTURES_DIR from the environment; else `known`, the system's own
// pictures folder (Windows: the user's Pictures); else XDG_PICTURES_DIR from
// the user's user-dirs.dirs; each where that folder exists; else the home
// folder; else the current one.
std::filesystem::path screenshot_folder(const EnvLookup& env,
                                        const std::filesystem::path& known = {});

// "voldram-YYYYMMDD-HHMMSS.EXT" in `folder`, with "-2", "-3"... before the
// extension when that name is taken.
std::filesystem::path screenshot_path(const std::filesystem::path& folder, const std::tm& when,
                                      std::string_view extension);

// The file type this build writes: "png" or "bmp".
std::string_view screenshot_extension();

// Writes the 1280×960 RGB bytes; false, with the reason in `error`, on failure.
bool write_screenshot(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb,
                      std::string& error);

// The whole of F12: the line for standard error, naming the file or the
// failure and its reason.
struct Screenshot {
  bool saved = false;
  std::string line;
};
Screenshot save_screenshot(const std::array<std::uint32_t, 64000>& frame);

}  // namespace hosts::sdl
