#pragma once
// The window's own text, for its notes and boxes: a bitmap font of 8
// columns made at build time from GNU Unifont (Latin, Greek, Cyrillic and
// their neighbours; 16 rows), or, in a build without it, the game's 8×8
// font for printable ASCII. The game's own screen keeps the game's font.
// A character the font lacks is drawn as its code ("U+4E2D"), a byte that
// is no UTF-8 as "\xNN": a name is never lost to '?'.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::sdl {

inline constexpr int text_font_columns = 8;

// One character: row 0 at the top, bit 7 the leftmost dot; the rows past
// text_font_height() are blank.
struct FontGlyph {
  char32_t code;
  std::array<std::uint8_t, 16> rows;
};

// Every character the font holds, by code (made at build time).
std::span<const FontGlyph> text_font_glyphs();

// The rows of a character: 16 (Unifont), or 8 (the game's font).
int text_font_height();

// The character's glyph, or null when the font lacks it.
const FontGlyph* find_text_glyph(char32_t code);

// `utf8` as it is drawn, every character one the font holds: a newline
// stays (it breaks the line), a tab is a blank, any other character the
// font lacks becomes its code, and a byte that starts no UTF-8 character
// "\xNN".
std::u32string shown_text(std::string_view utf8);

// The lines of `shown` (as made by shown_text) of at most `columns`
// characters, broken between words where a line has a blank, else inside
// the word; a newline always breaks, and the blanks at a break are left out.
std::vector<std::u32string> broken_text(std::u32string_view shown, int columns);

// `text` back in UTF-8 (a line as drawn, for tests and tools).
std::string utf8_text(std::u32string_view text);

// Draws `line` into 32-bit `pixels` (`stride` a row), its first cell's top
// left at (x, y), each dot one pixel of `ink`; what falls outside `width`
// by `height` pixels is left out.
void draw_text_line(std::span<std::uint32_t> pixels, int stride, int width, int height, int x,
                    int y, std::u32string_view line, std::uint32_t ink);

}  // namespace hosts::sdl
