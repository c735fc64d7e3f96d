#include "hosts/sdl/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "recording/heading.h"

namespace hosts::sdl {
namespace {

namespace fs = std::filesystem;

TEST(Settings, ReadAsWrittenAndPassingOverWhatItDoesNotKnow) {
  for (const Settings s : {Settings{false, false}, Settings{true, false}, Settings{false, true},
                           Settings{true, true}}) {
    const Settings back = parse_settings(settings_text(s));
    EXPECT_EQ(back.calm, s.calm);
    EXPECT_EQ(back.warned, s.warned);
  }
  const Settings odd = parse_settings(
      "# a comment\r\nreduced-flashing=yes\r\nvolume=3\ngarbage\nflashing-warning-shown=maybe");
  EXPECT_TRUE(odd.calm);
  EXPECT_FALSE(odd.warned);
  EXPECT_FALSE(parse_settings("").calm);
}

TEST(Settings, KeptInTheConfigurationFolder) {
  const fs::path config =
      fs::temp_directory_path() /
      ("voldram-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(config);
  const fs::path file = settings_path(config);
  EXPECT_EQ(file, config / "voldram" / "settings.ini");
  EXPECT_FALSE(load_settings(file).calm);  // none yet: the defaults
  std::string error;
  ASSERT_TRUE(save_settings(file, Settings{true, true}, error)) << error;
  EXPECT_TRUE(load_settings(file).calm);
  EXPECT_TRUE(load_settings(file).warned);
  // No folder known, or one that cannot be made: said, not thrown.
  EXPECT_FALSE(save_settings(settings_path({}), Settings{}, error));
  std::ofstream(config / "blocker") << "a file";
  EXPECT_FALSE(save_settings(settings_path(config / "blocker"), Settings{}, error));
  EXPECT_FALSE(error.empty());
  fs::remove_all(config);
}

TEST(Settings, ARecordingsHeadingTellsReducedFlashing) {
  EXPECT_TRUE(recording::heading_says_calm(
      "# Voldram 1.0 recording, made 2026-12-21 08:00:00, with reduced flashing\r"));
  EXPECT_FALSE(recording::heading_says_calm("# Voldram 1.0 recording, made 2026-12-21 08:00:00"));
  EXPECT_FALSE(recording::heading_says_calm("key a, with reduced flashing"));
}

}  // namespace
}  // namespace hosts::sdl
