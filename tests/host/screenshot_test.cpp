#include "hosts/sdl/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <string>

using namespace hosts::sdl;
namespace fs = std::filesystem;

namespace {

struct Scratch {
  Scratch() {
    std::string name = (fs::temp_directory_path() / "voldram-shots-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp");
    path = name;
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

std::array<std::uint32_t, 64000> pattern() {
  std::array<std::uint32_t, 64000> frame{};
  for (std::uint32_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | (i * 2654435761u >> 8);
  return frame;
}

}  // namespace

TEST(Screenshot, EachScreenPixelIsFourWideAndFourPointEightTall) {
  const auto frame = pattern();
  const auto rgb = screenshot_pixels(frame);
  ASSERT_EQ(rgb.size(), 1280u * 960u * 3u);
  auto at = [&rgb](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 1280 + x) * 3;
    return 0xFF000000u | rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
  };
  // Screen row 0 covers output rows 0 to 4, row 1 rows 4.8 to 9.6: 5 to 9.
  const struct {
    int x, y, sx, sy;
  } cases[] = {{0, 0, 0, 0},         {3, 4, 0, 0}, {4, 5, 1, 1}, {1279, 959, 319, 199},
               {640, 480, 160, 100}, {7, 9, 1, 1}, {8, 10, 2, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(at(c.x, c.y), frame[c.sy * 320 + c.sx]) << c.x << "," << c.y;
  }
}

TEST(Screenshot, FolderFromTheEnvironmentOrTheUserDirsFile) {
  Scratch s;
  const fs::path home = s.path / "home", pictures = s.path / "Bilder", config = s.path / "config";
  fs::create_directories(home / "Pictures");
  fs::create_directories(home / ".config");
  fs::create_directories(pictures);
  fs::create_directories(config);
  std::ofstream(home / ".config/user-dirs.dirs") << "# made by xdg-user-dirs-update\n"
                                                    "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
  const std::string missing = (s.path / "gone").string();
  const fs::path windows_pictures = s.path / "My Pictures";
  fs::create_directories(windows_pictures);
  const struct {
    std::map<std::string, std::string> env;
    fs::path folder;
    fs::path known = {};  // the system's own pictures folder
  } cases[] = {
      {{{"XDG_PICTURES_DIR", pictures.string()}, {"HOME", home.string()}}, pictures},
      // Windows: its Pictures folder before the user's folder.
      {{{"USERPROFILE", home.string()}}, windows_pictures, windows_pictures},
      {{{"XDG_PICTURES_DIR", pictures.string()}}, pictures, windows_pictures},
      {{{"USERPROFILE", home.string()}, {"XDG_CONFIG_HOME", missing}}, home, missing},
      {{{"HOME", home.string()}}, home / "Pictures"},
      {{{"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}}, pictures},
      // A folder that is not there is passed over.
      {{{"XDG_PICTURES_DIR", missing}, {"HOME", (s.path / "Bilder").string()}}, pictures},
      {{{"USERPROFILE", home.string()}, {"XDG_CONFIG_HOME", missing}}, home},
      {{}, "."},
  };
  for (const auto& c : cases) {
    const auto env = [&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(screenshot_folder(env, c.known), c.folder) << c.folder;
  }
}

TEST(Screenshot, WritesAFreshFileOfTheScreen) {
  Scratch s;
  std::tm when{};
  when.tm_year = 124;
  when.tm_mon = 1;
  when.tm_mday = 29;
  when.tm_hour = 7;
  when.tm_min = 5;
  when.tm_sec = 3;
  const fs::path first = screenshot_path(s.path, when, "png");
  EXPECT_EQ(first, s.path / "voldram-20240229-070503.png");
  const auto rgb = screenshot_pixels(pattern());
  std::string error;
  ASSERT_TRUE(write_screenshot(first, rgb, error)) << error;
  // A second in the same second does not overwrite the first.
  EXPECT_EQ(screenshot_path(s.path, when, "png"), s.path / "voldram-20240229-070503-2.png");

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, first.c_str()));
  EXPECT_EQ(image.width, 1280u);
  EXPECT_EQ(image.height, 960u);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(back, rgb);

  EXPECT_FALSE(write_screenshot(s.path / "no such folder" / "x.png", rgb, error));
  EXPECT_FALSE(error.empty());
}
