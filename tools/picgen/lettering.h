#pragma once
// Lettering drawn by code: large block letters made of polygons (for the
// title, the captions and the map numbers) and a small pixel font for a line
// of lower-case text.

#include <string_view>

#include "raster.h"

namespace picgen {

// The shading of a block letter.
struct LetterStyle {
  Ramp upper;  // face above the letter's middle line
  Ramp lower;  // face below it (the "reflection" half of a chrome look)
  int outline = kInkBlack;
  int shadow = -1;  // drop shadow index, negative for none
  int shadow_dx = 3, shadow_dy = 3;
  float bevel = 2.0f;  // pixels of bevel light and shade at the edges
};

// Width in pixels of a word in block letters `height` pixels tall.
float block_text_width(std::string_view text, float height);
// Draws a word of block letters (A-Z, 0-9, blank) with its top-left at (x, y).
void draw_block_text(Canvas& canvas, std::string_view text, float x, float y, float height,
                     const LetterStyle& style);

// A line of block letters centred on column `centre`, its top at row y.
void draw_block_caption(Canvas& canvas, std::string_view text, float centre, float y, float height,
                        const LetterStyle& style);

// The small font: 5x7 cells with descenders, 6 pixels per character.
int small_text_width(std::string_view text);
void draw_small_text(Canvas& canvas, std::string_view text, int x, int y, int ink, int shadow);
// "press any key" in the small font, centred on column `centre`, its top at row y.
void draw_key_prompt(Canvas& canvas, int centre, int y, int ink, int shadow);

}  // namespace picgen
