#include "hosts/sdl/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hosts::sdl;

TEST(Options, ParsesTheGnuForms) {
  const struct {
    std::vector<std::string_view> args;
    OptionsOutcome outcome;
    Options options;
    std::string error;  // for OptionsOutcome::error
  } cases[] = {
      {{}, OptionsOutcome::play, {}, ""},
      {{"--fullscreen", "--calm"},
       OptionsOutcome::play,
       {true, true, "", "", "", "", "", false, true, false, false, ""},
       ""},
      {{"--pictures", "some dir"},
       OptionsOutcome::play,
       {false, false, "some dir", "", "", "", "", false, true, false, false, ""},
       ""},
      {{"--pictures=a=b"},
       OptionsOutcome::play,
       {false, false, "a=b", "", "", "", "", false, true, false, false, ""},
       ""},
      // The next word is the argument, whatever it looks like.
      {{"--pictures", "--calm"},
       OptionsOutcome::play,
       {false, false, "--calm", "", "", "", "", false, true, false, false, ""},
       ""},
      {{"--record", "r.txt", "--replay=p.txt"},
       OptionsOutcome::play,
       {false, false, "", "r.txt", "p.txt", "", "", false, true, false, false, ""},
       ""},
      {{"--pack", "winter", "--check-pictures=my pack"},
       OptionsOutcome::play,
       {false, false, "", "", "", "winter", "my pack", false, true, false, false, ""},
       ""},
      {{"--narrate"},
       OptionsOutcome::play,
       {false, false, "", "", "", "", "", true, true, false, false, ""},
       ""},
      {{"--no-notes"},
       OptionsOutcome::play,
       {false, false, "", "", "", "", "", false, false, false, false, ""},
       ""},
      // The later of two wins.
      {{"--pictures=a", "--pictures=b"},
       OptionsOutcome::play,
       {false, false, "b", "", "", "", "", false, true, false, false, ""},
       ""},
      {{"--calm", "--help", "--bogus"}, OptionsOutcome::help, {}, ""},
      {{"--version"}, OptionsOutcome::version, {}, ""},
      {{"--bogus"}, OptionsOutcome::error, {}, "voldram: unknown option '--bogus'"},
      {{"-h"}, OptionsOutcome::error, {}, "voldram: unknown option '-h'"},
      {{"fullscreen"}, OptionsOutcome::error, {}, "voldram: unknown option 'fullscreen'"},
      {{"--calm=yes"}, OptionsOutcome::error, {}, "voldram: option '--calm' takes no argument"},
      {{"--pictures"},
       OptionsOutcome::error,
       {},
       "voldram: option '--pictures' needs an argument DIR"},
      {{"--pictures="},
       OptionsOutcome::error,
       {},
       "voldram: option '--pictures' needs an argument DIR"},
      {{"--replay"},
       OptionsOutcome::error,
       {},
       "voldram: option '--replay' needs an argument FILE"},
  };
  for (const auto& c : cases) {
    std::string named;
    for (const auto a : c.args) named += std::string(a) + " ";
    SCOPED_TRACE(named);
    const ParsedOptions parsed = parse_options(c.args);
    EXPECT_EQ(parsed.outcome, c.outcome);
    EXPECT_EQ(parsed.error, c.error);
    if (c.outcome != OptionsOutcome::play) continue;
    EXPECT_EQ(parsed.options.fullscreen, c.options.fullscreen);
    EXPECT_EQ(parsed.options.calm, c.options.calm);
    EXPECT_EQ(parsed.options.pictures, c.options.pictures);
    EXPECT_EQ(parsed.options.record, c.options.record);
    EXPECT_EQ(parsed.options.replay, c.options.replay);
    EXPECT_EQ(parsed.options.pack, c.options.pack);
    EXPECT_EQ(parsed.options.check, c.options.check);
    EXPECT_EQ(parsed.options.narrate, c.options.narrate);
    EXPECT_EQ(parsed.options.notes, c.options.notes);
  }
}

TEST(Options, UsageNamesEveryOption) {
  const std::string usage = usage_text();
  EXPECT_TRUE(usage.starts_with("Usage: voldram [OPTION]...\n"));
  EXPECT_TRUE(usage.ends_with("\n"));
  for (const char* name :
       {"--help", "--version", "--fullscreen", "--pictures DIR", "--calm", "--record FILE",
        "--replay FILE", "--pack DIR", "--check-pictures DIR"}) {
    EXPECT_NE(usage.find(std::string("\n  ") + name + " "), std::string::npos) << name;
  }
  // In a box, each option starts its own line, and nothing is padded into a
  // column that a proportional font would not keep.
  const std::string box = usage_text(UsageLayout::lines);
  EXPECT_EQ(box.find("  "), std::string::npos) << box;
  EXPECT_NE(box.find("\n--pictures DIR: read the pictures from DIR\n"), std::string::npos) << box;
  for (const std::string& text : {usage, box}) {
    EXPECT_NE(text.find("F9"), std::string::npos);
    EXPECT_NE(text.find("F12"), std::string::npos);
  }
}

// --continue takes a game's number or file when one follows, and stands
// alone before another option.
TEST(Options, ContinueTakesAGameOrNone) {
  const struct {
    std::vector<std::string_view> args;
    std::string with;
    bool calm;
  } cases[] = {
      {{"--continue"}, "", false},
      {{"--continue", "3"}, "3", false},
      {{"--continue=game-1.rec"}, "game-1.rec", false},
      {{"--continue", "--calm"}, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? std::string(c.args[1]) : std::string(c.args[0]));
    const ParsedOptions parsed = parse_options(c.args);
    ASSERT_EQ(parsed.outcome, OptionsOutcome::play);
    EXPECT_TRUE(parsed.options.go_on);
    EXPECT_EQ(parsed.options.go_on_with, c.with);
    EXPECT_EQ(parsed.options.calm, c.calm);
  }
  EXPECT_NE(usage_text().find("--continue [N|FILE]"), std::string::npos);
  EXPECT_NE(usage_text().find("F5"), std::string::npos);
}
