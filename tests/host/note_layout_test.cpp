#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/note.h"
#include "hosts/sdl/settings.h"

namespace hosts::sdl {
namespace {

// The note fits the output at every size, in whole dots, and its lines say
// the whole text: broken at blanks, or inside a word longer than a line.
TEST(Note, LayoutFitsAndKeepsEveryCharacter) {
  const std::string path = "screenshot saved to /home/player/Pictures/" + std::string(80, 'x') +
                           "/voldram-2027-01-02-23-05-47.png";
  const struct {
    Size output;
    int scale;
  } cases[] = {{{640, 480}, 2}, {{1280, 1024}, 2}, {{1920, 1080}, 2}, {{3840, 2160}, 5}};
  for (const auto& c : cases) {
    for (const std::string& text : {std::string(flashing_held_note), path, std::string("F9")}) {
      const NoteLayout layout = note_layout(c.output, text);
      EXPECT_EQ(layout.scale, c.scale) << c.output.width;
      EXPECT_GE(layout.box.x, 0);
      EXPECT_LE(layout.box.x + layout.box.w, c.output.width);
      EXPECT_GE(layout.box.y, c.output.height / 2);
      EXPECT_LE(layout.box.y + layout.box.h, c.output.height);
      EXPECT_EQ(layout.box.w % layout.scale, 0);
      EXPECT_EQ(layout.box.h % layout.scale, 0);
      std::string joined;
      for (const std::string& line : layout.lines) {
        EXPECT_LE(static_cast<int>(line.size()), layout.columns);
        joined += line;
      }
      std::string squeezed = text;
      std::erase(squeezed, ' ');
      std::erase(joined, ' ');
      EXPECT_EQ(joined, squeezed) << c.output.width << ": " << text;
    }
  }
}

TEST(Note, CharactersTheFontHolds) {
  EXPECT_EQ(note_characters("plain (F9)"), "plain (F9)");
  EXPECT_EQ(note_characters("C:\\Users\\\xd0\x90\xd0\xbd\xd0\xb0\\a.png"), "C:\\Users\\???\\a.png");
  EXPECT_EQ(note_characters("tab\there\x7f"), "tab?here?");
}

// A held note outlasts any time and any other note; a passing one fades out.
TEST(Note, HeldUntilDismissedPassingFades) {
  const auto now = NoteClock::now();
  Notes notes;
  hold_note(notes, "warning");
  show_note(notes, "screenshot", now);
  EXPECT_EQ(notes.text, "warning");
  EXPECT_EQ(note_alpha(notes, now + std::chrono::hours(1)), 255);
  EXPECT_TRUE(dismiss_held_note(notes));
  EXPECT_FALSE(dismiss_held_note(notes));
  EXPECT_EQ(note_alpha(notes, now), 0);

  show_note(notes, "screenshot", now);
  EXPECT_EQ(note_alpha(notes, now), 255);
  EXPECT_EQ(note_alpha(notes, now + note_length - note_fade), 255);
  const int fading = note_alpha(notes, now + note_length - note_fade / 2);
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, 255);
  EXPECT_EQ(note_alpha(notes, now + note_length), 0);
  notes.enabled = false;
  EXPECT_EQ(note_alpha(notes, now), 0);
}

}  // namespace
}  // namespace hosts::sdl
