// The public GIF test suite beside the project: every file goes through the
// loader without a crash or a hang, and where a file is one opaque image on
// the screen, the loader draws the suite's expected pixels.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "gif_bytes.h"

using namespace gif_bytes;
using testing_support::TestMachine;

namespace {

const std::filesystem::path suite_dir = VOLDRAM_SOURCE_DIR "/../shared/gif-suite";

Bytes read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file's layout as far as the selection needs it, read without decoding.
struct Layout {
  int images = 0;
  bool transparency = false;                     // a graphic control extension asks for it
  int left = 0, top = 0, width = 0, height = 0;  // of the last image
  bool complete = false;                         // the walk reached the trailer
};

Layout walk(const Bytes& b) {
  Layout layout;
  std::size_t p = 13;
  auto at = [&](std::size_t i) -> int { return i < b.size() ? b[i] : -1; };
  auto skip_table = [&](int flags) {
    if (flags & 0x80) p += 3 * (2U << (flags & 7));
  };
  auto skip_sub_blocks = [&] {
    while (at(p) > 0) p += 1 + static_cast<std::size_t>(at(p));
    ++p;
  };
  if (b.size() < 13) return layout;
  skip_table(b[10]);
  while (p < b.size()) {
    const int introducer = at(p++);
    if (introducer == 0x3B) {
      layout.complete = true;
      break;
    }
    if (introducer == 0x21) {
      const int label = at(p++);
      if (label == 0xF9 && at(p) >= 1 && (at(p + 1) & 1)) layout.transparency = true;
      skip_sub_blocks();
    } else if (introducer == 0x2C) {
      ++layout.images;
      layout.left = at(p) | (at(p + 1) << 8);
      layout.top = at(p + 2) | (at(p + 3) << 8);
      layout.width = at(p + 4) | (at(p + 5) << 8);
      layout.height = at(p + 6) | (at(p + 7) << 8);
      const int flags = at(p + 8);
      p += 9;
      skip_table(flags);
      ++p;  // minimum code size
      skip_sub_blocks();
    } else if (introducer != 0) {
      break;
    }
  }
  return layout;
}

// The .conf's settings, section and key joined by a dot.
std::map<std::string, std::string> read_conf(const std::filesystem::path& path) {
  std::map<std::string, std::string> conf;
  std::ifstream in(path);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const auto eq = line.find(" = ");
    if (eq != std::string::npos) conf[section + "." + line.substr(0, eq)] = line.substr(eq + 3);
  }
  return conf;
}

class GifSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(suite_dir)) GTEST_SKIP() << "no GIF suite at " << suite_dir;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(suite_dir);
    std::ifstream list("TESTS");
    for (std::string name; std::getline(list, name);) {
      if (!name.empty()) names_.push_back(name);
    }
  }
  void TearDown() override {
    if (!previous_.empty()) std::filesystem::current_path(previous_);
  }
  std::vector<std::string> names_;

 private:
  std::filesystem::path previous_;
};

}  // namespace

TEST_F(GifSuite, EveryFileGoesThroughTheLoader) {
  ASSERT_FALSE(names_.empty());
  // Files whose image data ends before its end code: two with a local table
  // flag and no table or data behind it, and two without the end code. The
  // loader ends the program through the fatal error report for them.
  const std::vector<std::string> cut_short{"image-zero-height", "image-zero-size", "no-eoi",
                                           "no-clear-and-eoi"};
  for (const std::string& name : names_) {
    SCOPED_TRACE(name);
    TestMachine t("key Enter\n");
    start_screen(t);
    const int status = show(t, name + ".gif");
    const bool fatal = std::find(cut_short.begin(), cut_short.end(), name) != cut_short.end();
    EXPECT_EQ(status, fatal ? 1 : -1);
    if (fatal) {
      const auto lines = t.trace_lines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), "fatal_error 5"), lines.end());
    }
  }
}

TEST_F(GifSuite, SingleOpaqueImagesOnTheScreenShowTheirExpectedPixels) {
  int compared = 0;
  for (const std::string& name : names_) {
    SCOPED_TRACE(name);
    const auto conf = read_conf(name + ".conf");
    const auto frames = conf.find("config.frames");
    if (frames == conf.end() || frames->second.empty() ||
        frames->second.find(',') != std::string::npos) {
      continue;
    }
    const auto pixels_file = conf.find(frames->second + ".pixels");
    if (pixels_file == conf.end()) continue;
    const Layout layout = walk(read_all(name + ".gif"));
    const int screen_w = std::stoi(conf.at("config.width"));
    const int screen_h = std::stoi(conf.at("config.height"));
    if (layout.images != 1 || layout.transparency || layout.width == 0 || layout.height == 0 ||
        layout.left + layout.width > std::min(screen_w, platform::screen_width) ||
        layout.top + layout.height > std::min(screen_h, platform::screen_height)) {
      continue;
    }
    const Bytes rgba = read_all(pixels_file->second);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(screen_w) * screen_h * 4);

    TestMachine t("key Enter\n");
    start_screen(t);
    if (show(t, name + ".gif") != -1) continue;  // ended by the fatal error report
    const auto palette = palette_of(t);
    int opaque = 0;
    for (int y = layout.top; y < layout.top + layout.height; ++y) {
      for (int x = layout.left; x < layout.left + layout.width; ++x) {
        const std::size_t at = 4 * (static_cast<std::size_t>(y) * screen_w + x);
        if (rgba[at + 3] != 255) continue;  // a pixel the file does not give
        ++opaque;
        const int index = t.pixel(x, y);
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(palette[3 * index + k], rgba[at + k] / 4)
              << x << "," << y << " component " << k;
        }
      }
    }
    if (opaque > 0) ++compared;
  }
  EXPECT_GE(compared, 30);
}
