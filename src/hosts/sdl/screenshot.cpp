#include "hosts/sdl/screenshot.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#ifdef VOLDRAM_PNG_SCREENSHOTS
#include <png.h>
#endif

#include "hosts/sdl/picture_folder.h"
#include "hosts/sdl/system.h"
#include "platform/display.h"

namespace hosts::sdl {

// The platform's records and services, which this host serves.
using namespace platform;

namespace fs = std::filesystem;

namespace {

// A folder that exists, from an environment value; empty otherwise.
fs::path existing_folder(const char* value) {
  if (value == nullptr || *value == '\0') return {};
  std::error_code ec;
  return fs::is_directory(value, ec) ? fs::path(value) : fs::path();
}

// XDG_PICTURES_DIR="$HOME/Pictures" or ="/absolute" in user-dirs.dirs, the
// only two forms that file has.
fs::path pictures_from_user_dirs(const EnvLookup& env, const fs::path& home) {
  fs::path config;
  if (const char* c = env("XDG_CONFIG_HOME"); c != nullptr && *c != '\0') {
    config = c;
  } else if (!home.empty()) {
    config = home / ".config";
  } else {
    return {};
  }
  std::ifstream in(config / "user-dirs.dirs");
  constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.starts_with("$HOME")) {
      if (home.empty()) return {};
      value = home.string() + value.substr(5);
    }
    if (!value.starts_with('/')) return {};
    return existing_folder(value.c_str());
  }
  return {};
}

}  // namespace

std::vector<std::uint8_t> screenshot_pixels(const std::array<std::uint32_t, 64000>& frame) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(screenshot_width) * screenshot_height * 3);
  std::size_t at = 0;
  for (int y = 0; y < screenshot_height; ++y) {
    const int sy = y * screen_height / screenshot_height;
    for (int x = 0; x < screenshot_width; ++x) {
      const std::uint32_t argb = frame[sy * screen_width + x * screen_width / screenshot_width];
      rgb[at++] = static_cast<std::uint8_t>(argb >> 16);
      rgb[at++] = static_cast<std::uint8_t>(argb >> 8);
      rgb[at++] = static_cast<std::uint8_t>(argb);
    }
  }
  return rgb;
}

fs::path screenshot_folder(const EnvLookup& env, const fs::path& known) {
  if (fs::path named = existing_folder(env("XDG_PICTURES_DIR")); !named.empty()) return named;
  std::error_code ec;
  if (!known.empty() && fs::is_directory(known, ec)) return known;
  fs::path home = existing_folder(env("HOME"));
  if (home.empty()) home = existing_folder(env("USERPROFILE"));  // Windows
  if (fs::path listed = pictures_from_user_dirs(env, home); !listed.empty()) return listed;
  return home.empty() ? fs::path(".") : home;
}

fs::path screenshot_path(const fs::path& folder, const std::tm& when, std::string_view extension) {
  std::array<char, 32> stamp{};
  std::strftime(stamp.data(), stamp.size(), "voldram-%Y%m%d-%H%M%S", &when);
  const std::string base = stamp.data();
  std::error_code ec;
  fs::path path = folder / (base + "." + std::string(extension));
  for (int n = 2; fs::exists(path, ec); ++n) {
    path = folder / (base + "-" + std::to_string(n) + "." + std::string(extension));
  }
  return path;
}

#ifdef VOLDRAM_PNG_SCREENSHOTS

std::string_view screenshot_extension() { return "png"; }

bool write_screenshot(const fs::path& path, const std::vector<std::uint8_t>& rgb,
                      std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = screenshot_width;
  image.height = screenshot_height;
  image.format = PNG_FORMAT_RGB;
  errno = 0;
  std::FILE* file = create_file(path);
  if (file == nullptr) {
    error = std::generic_category().message(errno);
    return false;
  }
  const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = written ? std::generic_category().message(errno) : std::string(image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

#else

std::string_view screenshot_extension() { return "bmp"; }

bool write_screenshot(const fs::path& path, const std::vector<std::uint8_t>& rgb,
                      std::string& error) {
  // SDL reads the bytes in place; it never writes them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(rgb.data()), screenshot_width, screenshot_height, 24,
      screenshot_width * 3, SDL_PIXELFORMAT_RGB24);
  const bool saved = surface != nullptr && SDL_SaveBMP(surface, utf8_of(path).c_str()) == 0;
  if (!saved) error = SDL_GetError();
  SDL_FreeSurface(surface);
  return saved;
}

#endif

Screenshot save_screenshot(const std::array<std::uint32_t, 64000>& frame) {
  const fs::path folder = screenshot_folder([](const char* name) { return std::getenv(name); },
                                            system_pictures_folder());
  const std::time_t now = std::time(nullptr);
  const std::tm local = local_time(now);
  const fs::path path = screenshot_path(folder, local, screenshot_extension());
  std::string error;
  if (!write_screenshot(path, screenshot_pixels(frame), error)) {
    return {false, "cannot save a screenshot to " + utf8_of(path) + ": " + error};
  }
  return {true, "screenshot saved to " + utf8_of(path)};
}

}  // namespace hosts::sdl
