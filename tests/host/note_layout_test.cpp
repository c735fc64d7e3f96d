#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/note.h"
#include "hosts/sdl/options.h"
#include "hosts/sdl/own_box.h"
#include "hosts/sdl/settings.h"
#include "hosts/sdl/text_font.h"

namespace hosts::sdl {
namespace {

// Every character of `text` as drawn, blanks and breaks left out.
std::u32string squeezed(std::u32string text) {
  std::erase(text, U' ');
  std::erase(text, U'\n');
  return text;
}

std::u32string joined(const std::vector<std::u32string>& lines) {
  std::u32string all;
  for (const std::u32string& line : lines) all += line;
  return squeezed(all);
}

const std::string long_path = "screenshot saved to C:\\users\\Анна\\Pictures\\" +
                              std::string(80, 'x') + "\\voldram-2027-01-02-23-05-47.png";

// The note fits the output at every size, in whole dots, says the whole
// text, and its strip covers whole rows of the game's text: its top and
// bottom are within a pixel outside a row's edge (the picture's smoothing
// blurs the edge by one), never inside a row.
TEST(Note, LayoutFitsKeepsEveryCharacterAndCoversWholeRows) {
  const Size outputs[] = {{640, 480}, {1024, 600}, {1280, 1024}, {1920, 1080}, {3840, 2160}};
  for (const Size& output : outputs) {
    const SDL_Rect place = letterbox(output);
    for (const std::string& text :
         {std::string(flashing_held_note), long_path, std::string("F9")}) {
      const NoteLayout layout = note_layout(output, text);
      const std::string where = std::to_string(output.width) + "x" + std::to_string(output.height);
      EXPECT_EQ(layout.box.x, 0) << where;
      EXPECT_EQ(layout.box.w, output.width) << where;
      EXPECT_GE(layout.box.y, output.height / 2) << where;
      EXPECT_LE(layout.box.y + layout.box.h, output.height) << where;
      EXPECT_GE(layout.text.x, 0) << where;
      EXPECT_LE(layout.text.x + layout.text.w, output.width) << where;
      EXPECT_GE(layout.text.y, layout.box.y) << where;
      EXPECT_LE(layout.text.y + layout.text.h, layout.box.y + layout.box.h) << where;
      EXPECT_EQ(layout.text.w % layout.scale, 0);
      EXPECT_EQ(layout.text.h % layout.scale, 0);
      for (const std::u32string& line : layout.lines) {
        EXPECT_LE(static_cast<int>(line.size()), layout.columns);
      }
      EXPECT_EQ(joined(layout.lines), squeezed(shown_text(text))) << where << ": " << text;
      const auto on_an_edge = [&place](int y) {
        for (int row = 0; row <= 25; ++row) {
          const int edge = place.y + row * place.h / 25;
          if (y == edge || y == edge - 1 || y == edge + 1) return true;
        }
        return false;
      };
      EXPECT_TRUE(on_an_edge(layout.box.y)) << where << ": top " << layout.box.y;
      if (layout.box.y + layout.box.h < place.y + place.h) {
        EXPECT_TRUE(on_an_edge(layout.box.y + layout.box.h)) << where;
      }
    }
  }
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

// The program's own box fits a 1024×600 screen with the window manager's
// frame, on that screen and on any larger one, and keeps every character:
// the usage after a bad option, a damaged picture's advice, a long path.
TEST(OwnBox, FitsTheSmallScreenAndKeepsEveryCharacter) {
  const std::string texts[] = {
      "unknown option '--frobnicate'\n" + usage_text(UsageLayout::lines),
      "intro1.gif: Illegal function call (error 5)\n\nThe picture intro1.gif is damaged, or is "
      "not one of the game's. Unpack or install the game again (or put the picture pack right, "
      "if one is in use), or run voldram --check-pictures FOLDER to see which of a folder's "
      "pictures the game can read.",
      long_path + long_path + long_path, "F9"};
  const Size screens[] = {box_screen, {1920, 1080}, {800, 600}};
  for (const Size& screen : screens) {
    for (const std::string& text : texts) {
      const BoxLayout b = box_layout(screen, text);
      const Size fits{std::min(screen.width, box_screen.width),
                      std::min(screen.height, box_screen.height)};
      // The frame: a title bar and borders of the common window managers.
      EXPECT_LE(b.window.width + 16, fits.width) << screen.width << ": " << text;
      EXPECT_LE(b.window.height + 48, fits.height) << screen.width << ": " << text;
      EXPECT_GE(b.shown_lines, 1);
      EXPECT_LE(b.button.x + b.button.w, b.window.width);
      EXPECT_LE(b.button.y + b.button.h, b.window.height);
      EXPECT_LE(b.text.y + b.shown_lines * b.line_height, b.button.y);
      for (const std::u32string& line : b.lines) {
        EXPECT_LE(b.text.x + static_cast<int>(line.size()) * text_font_columns * b.scale,
                  b.window.width);
      }
      EXPECT_EQ(joined(b.lines), squeezed(shown_text(text)));
    }
  }
  // The usage and its line shown whole on the small screen, without
  // scrolling (the game's font, twice its size, takes more lines).
  const BoxLayout usage = box_layout(box_screen, texts[0]);
  if (text_font_height() == 16) {
    EXPECT_EQ(usage.shown_lines, static_cast<int>(usage.lines.size()));
  }
}

}  // namespace
}  // namespace hosts::sdl
