/*
 * Draws text by two separate routes. Block letters are outlines on a 7 unit grid: each is scaled,
 * filled into a mask of the whole screen, and only when the word is complete does a second pass
 * over the mask colour face, outline and shadow, because those depend on neighbouring pixels.
 * Small text skips the mask and copies 5 by 9 cell patterns straight to the canvas, shadow first
 * and ink on top. The two centring functions measure their text first and then hand a left edge to
 * the drawing function of the same route.
 */
#include "lettering.h"

#include <memory>
#include <vector>

namespace picgen {

namespace {

// Block letters live on a grid 7 units tall; most are 5 units wide.
constexpr float kGlyphHeight = 7.0f;
// Both spacings are in grid units, so they scale with the letter height. The gap must stay above
// zero: letters share one mask in which overlapping fills cancel out.
constexpr float kLetterGap = 0.8f;
constexpr float kBlankWidth = 3.0f;

using Contour = std::vector<Point>;
// Points run right and down from the glyph's top left: y 0 is the top, y 7 the baseline. The
// contours keep within 0 to width, which lets the pen advance by width plus gap without letters
// touching.
struct Glyph {
  float width = 0;
  std::vector<Contour> contours;  // even-odd: a contour inside another is a hole
};

// Returns the outline by value. A character without a case, a blank or a lower-case letter for
// instance, gets the default: no contours and 3 units of width, so it shows as a gap and still
// moves the pen.
Glyph glyph_of(char c) {
  switch (c) {
    // The second contour is the hole, from x 1.5 to 3.5 and y 1.4 to 3.2. That leaves legs 1.5
    // units wide, the stem width most letters here share.
    case 'A':
      return {
          5,
          {{{0, 7},
            {0, 1.4f},
            {1.4f, 0},
            {3.6f, 0},
            {5, 1.4f},
            {5, 7},
            {3.5f, 7},
            {3.5f, 4.6f},
            {1.5f, 4.6f},
            {1.5f, 7}},
           {{1.5f, 1.9f}, {1.9f, 1.4f}, {3.1f, 1.4f}, {3.5f, 1.9f}, {3.5f, 3.2f}, {1.5f, 3.2f}}}};
    // Two holes that must not overlap each other, or the shared part would be filled again.
    // Between them, from y 2.8 to 4.2, lies the middle bar.
    case 'B':
      return {
          5,
          {{{0, 0},
            {3.8f, 0},
            {5, 1.2f},
            {5, 2.7f},
            {4.3f, 3.5f},
            {5, 4.3f},
            {5, 5.8f},
            {3.8f, 7},
            {0, 7}},
           {{1.5f, 1.4f}, {3.1f, 1.4f}, {3.5f, 1.8f}, {3.5f, 2.4f}, {3.1f, 2.8f}, {1.5f, 2.8f}},
           {{1.5f, 4.2f}, {3.1f, 4.2f}, {3.5f, 4.6f}, {3.5f, 5.2f}, {3.1f, 5.6f}, {1.5f, 5.6f}}}};
    // An open letter needs no hole: one contour runs round the outside and back along the inside,
    // leaving the opening on the right from y 2.3 to 4.7.
    case 'C':
      return {5, {{{1.3f, 0},    {3.7f, 0},    {5, 1.3f},    {5, 2.3f},    {3.5f, 2.3f},
                   {3.5f, 1.9f}, {3.0f, 1.4f}, {2.0f, 1.4f}, {1.5f, 1.9f}, {1.5f, 5.1f},
                   {2.0f, 5.6f}, {3.0f, 5.6f}, {3.5f, 5.1f}, {3.5f, 4.7f}, {5, 4.7f},
                   {5, 5.7f},    {3.7f, 7},    {1.3f, 7},    {0, 5.7f},    {0, 1.3f}}}};
    case 'F':
      return {5,
              {{{0, 0},
                {5, 0},
                {5, 1.4f},
                {1.5f, 1.4f},
                {1.5f, 2.8f},
                {4.2f, 2.8f},
                {4.2f, 4.2f},
                {1.5f, 4.2f},
                {1.5f, 7},
                {0, 7}}}};
    case 'G':
      return {5,
              {{{1.3f, 0},    {3.7f, 0},    {5, 1.3f},    {5, 2.3f},    {3.5f, 2.3f}, {3.5f, 1.9f},
                {3.0f, 1.4f}, {2.0f, 1.4f}, {1.5f, 1.9f}, {1.5f, 5.1f}, {2.0f, 5.6f}, {3.0f, 5.6f},
                {3.5f, 5.1f}, {3.5f, 4.5f}, {2.6f, 4.5f}, {2.6f, 3.1f}, {5, 3.1f},    {5, 5.7f},
                {3.7f, 7},    {1.3f, 7},    {0, 5.7f},    {0, 1.3f}}}};
    case 'I': return {1.5f, {{{0, 0}, {1.5f, 0}, {1.5f, 7}, {0, 7}}}};
    case 'K':
      return {5,
              {{{0, 0},
                {1.5f, 0},
                {1.5f, 2.8f},
                {3.3f, 0},
                {5, 0},
                {2.7f, 3.5f},
                {5, 7},
                {3.3f, 7},
                {1.5f, 4.2f},
                {1.5f, 7},
                {0, 7}}}};
    case 'P':
      return {
          5,
          {{{0, 0}, {3.8f, 0}, {5, 1.2f}, {5, 3.2f}, {3.8f, 4.4f}, {1.5f, 4.4f}, {1.5f, 7}, {0, 7}},
           {{1.5f, 1.4f}, {3.1f, 1.4f}, {3.5f, 1.8f}, {3.5f, 2.6f}, {3.1f, 3.0f}, {1.5f, 3.0f}}}};
    case 'S':
      return {5,
              {{{1.3f, 0},    {3.7f, 0},    {5, 1.3f},    {5, 2.1f},    {3.5f, 2.1f}, {3.5f, 1.9f},
                {3.0f, 1.4f}, {2.0f, 1.4f}, {1.5f, 1.9f}, {1.5f, 2.3f}, {2.0f, 2.8f}, {3.7f, 2.8f},
                {5, 4.1f},    {5, 5.7f},    {3.7f, 7},    {1.3f, 7},    {0, 5.7f},    {0, 4.9f},
                {1.5f, 4.9f}, {1.5f, 5.1f}, {2.0f, 5.6f}, {3.0f, 5.6f}, {3.5f, 5.1f}, {3.5f, 4.7f},
                {3.0f, 4.2f}, {1.3f, 4.2f}, {0, 2.9f},    {0, 1.3f}}}};
    case 'U':
      return {5,
              {{{0, 0},
                {1.5f, 0},
                {1.5f, 5.1f},
                {2.0f, 5.6f},
                {3.0f, 5.6f},
                {3.5f, 5.1f},
                {3.5f, 0},
                {5, 0},
                {5, 5.7f},
                {3.7f, 7},
                {1.3f, 7},
                {0, 5.7f}}}};
    // Six units wide, as M is, to make room for the diagonals between the two stems.
    case 'W':
      return {6,
              {{{0, 0},
                {1.5f, 0},
                {1.5f, 4.0f},
                {3, 1.6f},
                {4.5f, 4.0f},
                {4.5f, 0},
                {6, 0},
                {6, 7},
                {4.4f, 7},
                {3, 4.4f},
                {1.6f, 7},
                {0, 7}}}};
    case 'Y':
      return {5,
              {{{0, 0},
                {1.5f, 0},
                {2.5f, 2.4f},
                {3.5f, 0},
                {5, 0},
                {3.25f, 4.0f},
                {3.25f, 7},
                {1.75f, 7},
                {1.75f, 4.0f}}}};
    // The two squares lie apart, so neither flips the other and both come out filled. Only nested
    // contours make holes.
    case ':':
      return {1.5f,
              {{{0, 1.8f}, {1.5f, 1.8f}, {1.5f, 3.3f}, {0, 3.3f}},
               {{0, 5.5f}, {1.5f, 5.5f}, {1.5f, 7}, {0, 7}}}};
    case 'D':
      return {
          5,
          {{{0, 0}, {3.6f, 0}, {5, 1.4f}, {5, 5.6f}, {3.6f, 7}, {0, 7}},
           {{1.5f, 1.4f}, {3.0f, 1.4f}, {3.5f, 1.9f}, {3.5f, 5.1f}, {3.0f, 5.6f}, {1.5f, 5.6f}}}};
    case 'E':
      return {5,
              {{{0, 0},
                {5, 0},
                {5, 1.4f},
                {1.5f, 1.4f},
                {1.5f, 2.8f},
                {4.2f, 2.8f},
                {4.2f, 4.2f},
                {1.5f, 4.2f},
                {1.5f, 5.6f},
                {5, 5.6f},
                {5, 7},
                {0, 7}}}};
    case 'H':
      return {5,
              {{{0, 0},
                {1.5f, 0},
                {1.5f, 2.8f},
                {3.5f, 2.8f},
                {3.5f, 0},
                {5, 0},
                {5, 7},
                {3.5f, 7},
                {3.5f, 4.2f},
                {1.5f, 4.2f},
                {1.5f, 7},
                {0, 7}}}};
    case 'L': return {5, {{{0, 0}, {1.5f, 0}, {1.5f, 5.6f}, {5, 5.6f}, {5, 7}, {0, 7}}}};
    case 'M':
      return {6,
              {{{0, 7},
                {0, 0},
                {1.6f, 0},
                {3, 2.6f},
                {4.4f, 0},
                {6, 0},
                {6, 7},
                {4.5f, 7},
                {4.5f, 3.0f},
                {3, 5.4f},
                {1.5f, 3.0f},
                {1.5f, 7}}}};
    case 'N':
      return {5,
              {{{0, 7},
                {0, 0},
                {1.5f, 0},
                {3.5f, 4.0f},
                {3.5f, 0},
                {5, 0},
                {5, 7},
                {3.5f, 7},
                {1.5f, 3.0f},
                {1.5f, 7}}}};
    case 'O':
      return {
          5,
          {{{1.3f, 0}, {3.7f, 0}, {5, 1.3f}, {5, 5.7f}, {3.7f, 7}, {1.3f, 7}, {0, 5.7f}, {0, 1.3f}},
           {{2, 1.4f},
            {3, 1.4f},
            {3.5f, 1.9f},
            {3.5f, 5.1f},
            {3, 5.6f},
            {2, 5.6f},
            {1.5f, 5.1f},
            {1.5f, 1.9f}}}};
    case 'R':
      return {
          5,
          {{{0, 0},
            {3.8f, 0},
            {5, 1.2f},
            {5, 2.9f},
            {4.2f, 3.7f},
            {5, 4.5f},
            {5, 7},
            {3.5f, 7},
            {3.5f, 4.9f},
            {3.0f, 4.4f},
            {1.5f, 4.4f},
            {1.5f, 7},
            {0, 7}},
           {{1.5f, 1.4f}, {3.1f, 1.4f}, {3.5f, 1.8f}, {3.5f, 2.6f}, {3.1f, 3.0f}, {1.5f, 3.0f}}}};
    case 'T':
      return {5,
              {{{0, 0},
                {5, 0},
                {5, 1.4f},
                {3.25f, 1.4f},
                {3.25f, 7},
                {1.75f, 7},
                {1.75f, 1.4f},
                {0, 1.4f}}}};
    case 'V':
      return {5, {{{0, 0}, {1.5f, 0}, {2.5f, 5.0f}, {3.5f, 0}, {5, 0}, {3.3f, 7}, {1.7f, 7}}}};
    // The ink runs from x 0.2 to 3.2 inside a width of 3.4, so this digit carries 0.2 units of
    // space on each side in addition to the letter gap.
    case '1':
      return {
          3.4f,
          {{{0.2f, 1.6f}, {1.7f, 0}, {3.2f, 0}, {3.2f, 7}, {1.7f, 7}, {1.7f, 2.4f}, {0.9f, 3.0f}}}};
    case '2':
      return {5,
              {{{0, 1.3f},
                {1.3f, 0},
                {3.7f, 0},
                {5, 1.3f},
                {5, 3.0f},
                {2.1f, 5.6f},
                {5, 5.6f},
                {5, 7},
                {0, 7},
                {0, 5.6f},
                {3.5f, 2.5f},
                {3.5f, 1.9f},
                {3.0f, 1.4f},
                {2.0f, 1.4f},
                {1.5f, 1.9f},
                {1.5f, 2.4f},
                {0, 2.4f}}}};
    case '3':
      return {5,
              {{{0, 0},       {3.7f, 0},    {5, 1.3f},    {5, 2.6f},    {4.3f, 3.5f}, {5, 4.4f},
                {5, 5.7f},    {3.7f, 7},    {0, 7},       {0, 5.6f},    {3.0f, 5.6f}, {3.5f, 5.1f},
                {3.5f, 4.7f}, {3.0f, 4.2f}, {1.2f, 4.2f}, {1.2f, 2.8f}, {3.0f, 2.8f}, {3.5f, 2.3f},
                {3.5f, 1.9f}, {3.0f, 1.4f}, {0, 1.4f}}}};
    // The hole is a triangle whose slanted side follows the outer diagonal, which keeps that
    // stroke at a similar thickness along its length.
    case '4':
      return {5,
              {{{0, 4.2f},
                {2.6f, 0},
                {4.2f, 0},
                {4.2f, 4.0f},
                {5, 4.0f},
                {5, 5.4f},
                {4.2f, 5.4f},
                {4.2f, 7},
                {2.7f, 7},
                {2.7f, 5.4f},
                {0, 5.4f}},
               {{1.6f, 4.0f}, {2.7f, 2.2f}, {2.7f, 4.0f}}}};
    default: return {kBlankWidth, {}};
  }
}

// Each letter's shape in screen pixels plus where its middle line lies.
struct Coverage {
  // Starts all clear, which the flipping in set relies on.
  std::array<bool, kScreenPixels> on{};
  // Anything off the screen counts as uncovered, so the shading loop can ask for neighbours
  // without range checks. A letter cut by the screen edge therefore gets its bevel along the cut.
  bool at(int x, int y) const {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight &&
           on[static_cast<std::size_t>(y * kScreenWidth + x)];
  }
  // Each contour flips what it covers, so a contour inside another is a hole.
  void set(int x, int y, int) {
    // The test has to cover x as well as y: a column past the right edge would otherwise flip a
    // pixel in the next row. The unnamed colour argument plays no part.
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      on[static_cast<std::size_t>(y * kScreenWidth + x)] ^= true;
  }
};

}  // namespace

// Adds a gap between letters but none after the last, so the result is the width of the glyphs
// alone; empty text gives 0. For "MAP 1" at height 14 the units are 6 + 5 + 5 + 3 + 3.4 plus four
// gaps of 0.8, which is 25.6, and at 2 pixels a unit that makes 51.2.
float block_text_width(std::string_view text, float height) {
  const float unit = height / kGlyphHeight;
  float w = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    w += glyph_of(text[i]).width + (i + 1 < text.size() ? kLetterGap : 0);
  return w * unit;
}

void draw_block_text(Canvas& canvas, std::string_view text, float x, float y, float height,
                     const LetterStyle& style) {
  const float unit = height / kGlyphHeight;
  // One bool for each screen pixel is a lot for the stack, so the mask lives on the heap for the
  // length of the call.
  auto cover = std::make_unique<Coverage>();
  float pen = x;
  for (char c : text) {
    const Glyph g = glyph_of(c);
    for (const Contour& contour : g.contours) {
      Contour placed;
      for (const Point& pt : contour) placed.push_back({pen + pt.x * unit, y + pt.y * unit});
      // The fill value 1 is ignored by the mask. Each contour must be filled exactly once, since a
      // second fill would erase it.
      fill_polygon(*cover, placed, solid(1));
    }
    pen += (g.width + kLetterGap) * unit;
  }

  // After the loop pen stands one gap past the last letter. The margin of 6 holds the one pixel
  // outline and shadow offsets of up to 6 pixels either way; a longer shadow may be cut off.
  const int x0 = static_cast<int>(x) - 6, x1 = static_cast<int>(pen) + 6;
  const int y0 = static_cast<int>(y) - 6, y1 = static_cast<int>(y + height) + 6;
  const float middle = y + height * 0.5f;
  // The bevel is at least one pixel wide, so a style with bevel 0 still gets light and dark edges.
  const int b = std::max(1, static_cast<int>(std::lround(style.bevel)));
  for (int py = y0; py <= y1; ++py)
    for (int px = x0; px <= x1; ++px) {
      if (cover->at(px, py)) {
        // Measures at the pixel's centre, so the shade does not lean towards the top of the row.
        const float fy = static_cast<float>(py) + 0.5f;
        float t;
        Ramp ramp;
        if (fy < middle) {
          ramp = style.upper;
          // Falls from 1.0 at the top to 0.35 at the middle line; the lower half then restarts at
          // 0.15 and climbs to 0.95. The jump makes the horizon across the letters. With y 0 and
          // height 14, row 6 gets about 0.40 and row 7 about 0.21.
          t = 1.0f - 0.65f * (fy - y) / (middle - y);
        } else {
          ramp = style.lower;
          t = 0.15f + 0.8f * (fy - middle) / (y + height - middle);
        }
        // Light comes from the upper left: a pixel with nothing b steps that way is brightened,
        // otherwise one with nothing b steps to the lower right is darkened. In strokes thin
        // enough for both, light wins. The result can reach about 1.45 or -0.2, so tone is handed
        // values outside 0 to 1.
        if (!cover->at(px - b, py - b))
          t += 0.45f;
        else if (!cover->at(px + b, py + b))
          t -= 0.35f;
        canvas.set(px, py, tone(ramp, t, px, py));
      } else if (cover->at(px - 1, py) || cover->at(px + 1, py) || cover->at(px, py - 1) ||
                 cover->at(px, py + 1) || cover->at(px - 1, py - 1) || cover->at(px + 1, py + 1) ||
                 cover->at(px - 1, py + 1) || cover->at(px + 1, py - 1)) {
        // Reached for uncovered pixels touching the face in any of eight directions, inside holes
        // too. Testing this before the shadow keeps the outline unbroken where the two meet.
        canvas.set(px, py, style.outline);
      } else if (style.shadow >= 0 && cover->at(px - style.shadow_dx, py - style.shadow_dy)) {
        canvas.set(px, py, style.shadow);
      }
    }
}

void draw_block_caption(Canvas& canvas, std::string_view text, float centre, float y, float height,
                        const LetterStyle& style) {
  draw_block_text(canvas, text, std::round(centre - block_text_width(text, height) / 2), y, height,
                  style);
}

namespace {

// Rows 0-6 above the baseline, 7-8 the descender.
struct SmallGlyph {
  char c;
  std::array<std::string_view, 9> rows;
};

// Holds just the letters of "press any key". Other wording needs its letters added here and the
// array size raised.
constexpr std::array<SmallGlyph, 8> kSmallFont{{
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".####", ".....", "....."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#.", ".....", "....."}},
    {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", ".....", "....."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."}},
    {'y', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
}};

}  // namespace

// Six pixels per character less the blank column after the last: 13 characters give 77. Empty text
// gives -1.
int small_text_width(std::string_view text) { return static_cast<int>(text.size()) * 6 - 1; }

// A character missing from the font matches nothing and leaves its six pixels untouched, which is
// how blanks work.
void draw_small_text(Canvas& canvas, std::string_view text, int x, int y, int ink, int shadow) {
  // The shadow, one pixel right and down, goes first for the whole text; drawn together with the
  // ink it would overwrite ink pixels to the lower right. A negative shadow index starts the loop
  // at the ink pass.
  for (int pass = shadow >= 0 ? 0 : 1; pass < 2; ++pass) {
    const int dx = pass == 0 ? 1 : 0, colour = pass == 0 ? shadow : ink;
    for (std::size_t i = 0; i < text.size(); ++i) {
      for (const SmallGlyph& g : kSmallFont) {
        if (g.c != text[i]) continue;
        for (int r = 0; r < 9; ++r)
          for (int c = 0; c < 5; ++c)
            if (g.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#')
              canvas.set(x + static_cast<int>(i) * 6 + c + dx, y + r + dx, colour);
      }
    }
  }
}

void draw_key_prompt(Canvas& canvas, int centre, int y, int ink, int shadow) {
  constexpr std::string_view kPrompt = "press any key";
  // Adding 1 restores the trailing blank column, so the halving is exact: 78 / 2 = 39, and a
  // centre of 160 puts the text at column 121.
  draw_small_text(canvas, kPrompt, centre - (small_text_width(kPrompt) + 1) / 2, y, ink, shadow);
}

}  // namespace picgen
