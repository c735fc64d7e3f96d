#include "hosts/web/ending.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hosts::web {
namespace {

struct EndingCase {
  std::vector<std::string> lines;  // "trace: ..." or "report: ..."
  int status;
  Ending ending;
  std::string fatal_report;
};

TEST(PageEnding, ToldFromTheGamesOwnAccount) {
  const std::vector<EndingCase> cases{
      {{"trace: picture intro1.gif", "trace: picture ending.gif"}, 0, Ending::won, ""},
      // A missing picture is reported but ends nothing.
      {{"report: map2.gif: File Not Found", "trace: picture map2.gif"}, 0, Ending::won, ""},
      {{"trace: picture battle1.gif", "trace: picture lose1.gif"}, 0, Ending::lost, ""},
      {{"trace: picture battle1.gif", "trace: # break"}, 0, Ending::broken_off, ""},
      {{"report: map2.gif: File Not Found", "trace: fatal_error 5",
        "report: intro1.gif: Illegal function call (error 5)"},
       1,
       Ending::error,
       "intro1.gif: Illegal function call (error 5)"},
      // A damaged defeat screen stops the game on its error.
      {{"trace: picture lose1.gif", "trace: fatal_error 53",
        "report: lose1.gif: File not found (error 53)"},
       1,
       Ending::error,
       "lose1.gif: File not found (error 53)"},
      {{}, 1, Ending::error, ""},
      // A recording watched that the game cannot follow: its report says why.
      {{"trace: picture intro1.gif", "report: line 12: \"key Space\": the game reads a line here"},
       3,
       Ending::recording,
       ""},
      {{}, 3, Ending::error, ""},
  };
  for (const EndingCase& c : cases) {
    EndingWatch watch;
    for (const std::string& line : c.lines) {
      if (line.starts_with("trace: ")) watch_trace(watch, line.substr(7));
      if (line.starts_with("report: ")) watch_report(watch, line.substr(8));
    }
    EXPECT_EQ(ending_of(watch, c.status), c.ending) << c.lines.size() << " lines";
    EXPECT_EQ(watch.fatal_report, c.fatal_report);
  }
  EXPECT_EQ(ending_name(Ending::broken_off), "broken-off");
  EXPECT_EQ(ending_name(Ending::recording), "recording");
  // The end's line: the recording's report, or the fatal error's.
  EndingWatch astray;
  watch_report(astray, "map2.gif: File Not Found");
  watch_report(astray, "line 12: the game reads a line here");
  EXPECT_EQ(ending_line(astray, ending_of(astray, 3)), "line 12: the game reads a line here");
  EXPECT_EQ(ending_line(astray, ending_of(astray, 1)), "");
}

}  // namespace
}  // namespace hosts::web
