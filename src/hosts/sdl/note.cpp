#include "hosts/sdl/note.h"

#include <algorithm>
#include <array>

#include "hosts/sdl/text_font.h"

namespace hosts::sdl {

namespace {

constexpr int widest_line = 80;        // characters: longer lines are broken
constexpr std::size_t most_lines = 8;  // a long path at 640×480 takes four
constexpr int game_rows = 25;          // the game's text rows, on its 200 lines

// Each dot of the game's 8×8 font at 640×480 and up is two pixels: the
// window's font has twice its rows, and so one pixel a dot until the
// output is twice as tall again.
int note_scale(Size output) {
  if (text_font_height() >= 16) return std::max(1, output.height / 800);
  return std::max(2, output.height / 400);
}

// The first output row of the game's text row `row` (0 to 25) in `place`.
int game_row_top(const SDL_Rect& place, int row) { return place.y + row * place.h / game_rows; }

}  // namespace

void show_note(Notes& notes, std::string_view text, NoteClock::time_point now,
               NoteClock::duration length) {
  if (notes.held) return;
  notes.text = text;
  notes.until = now + length;
}

void hold_note(Notes& notes, std::string_view text) {
  notes.text = text;
  notes.held = true;
}

bool dismiss_held_note(Notes& notes) {
  if (!notes.held) return false;
  notes.held = false;
  notes.text.clear();
  return true;
}

int note_alpha(const Notes& notes, NoteClock::time_point now) {
  if (!notes.enabled || notes.text.empty()) return 0;
  if (notes.held) return 255;
  if (now >= notes.until) return 0;
  const auto left = notes.until - now;
  if (left >= note_fade) return 255;
  return static_cast<int>(255 * left / note_fade);
}

bool note_changed(const Notes& notes, NoteClock::time_point now) {
  return note_alpha(notes, now) != notes.drawn_alpha ||
         (notes.drawn_alpha > 0 && notes.texture_text != notes.text);
}

NoteLayout note_layout(Size output, std::string_view text) {
  NoteLayout layout;
  layout.scale = note_scale(output);
  const int dot = layout.scale;
  const int height = text_font_height();
  layout.line_height = height + height / 8;
  const int padding = height / 4;        // dots, above and below the text
  const int margin = text_font_columns;  // dots, from the output's sides
  layout.columns =
      std::clamp((output.width / dot - 2 * margin) / text_font_columns, 1, widest_line);
  layout.lines = broken_text(shown_text(text), layout.columns);
  if (layout.lines.size() > most_lines) layout.lines.resize(most_lines);
  std::size_t longest = 0;
  for (const std::u32string& line : layout.lines) longest = std::max(longest, line.size());
  const int lines = static_cast<int>(layout.lines.size());
  const int w = static_cast<int>(longest) * text_font_columns * dot;
  const int h = (lines * layout.line_height - (layout.line_height - height)) * dot;
  // The strip's bottom a margin above the output's, on the picture's rows.
  const int want_bottom = output.height - margin * dot;
  const int want_top = want_bottom - h - 2 * padding * dot;
  const SDL_Rect place = letterbox(output);
  int top = want_top;
  int bottom = want_bottom;
  if (place.h > 0) {
    int row = game_rows;
    while (row > 0 && game_row_top(place, row) > want_top) --row;
    // A pixel more on either side: the picture's smooth scaling blurs a
    // row's edge into the next.
    top = std::max(0, std::min(want_top, game_row_top(place, row)) - 1);
    row = 0;
    while (row < game_rows && game_row_top(place, row) < want_bottom) ++row;
    bottom = std::min(output.height, std::max(want_bottom, game_row_top(place, row)) + 1);
  }
  layout.box = SDL_Rect{0, top, output.width, bottom - top};
  layout.text = SDL_Rect{(output.width - w) / 2, top + (bottom - top - h) / 2, w, h};
  return layout;
}

namespace {

// The note's lines at one pixel a dot, in ink on nothing: the strip is
// drawn under it.
SDL_Texture* note_texture(SDL_Renderer* renderer, const NoteLayout& layout) {
  const int w = std::max(1, layout.text.w / layout.scale);
  const int h = std::max(1, layout.text.h / layout.scale);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
  for (std::size_t row = 0; row < layout.lines.size(); ++row) {
    draw_text_line(pixels, w, w, h, 0, static_cast<int>(row) * layout.line_height,
                   layout.lines[row], 0xFF000000u | note_ink);
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

}  // namespace

void draw_note(Notes& notes, SDL_Renderer* renderer, NoteClock::time_point now) {
  const int alpha = note_alpha(notes, now);
  notes.drawn_alpha = alpha;
  if (alpha == 0) return;
  Size out;
  SDL_GetRendererOutputSize(renderer, &out.width, &out.height);
  const NoteLayout layout = note_layout(out, notes.text);
  if (layout.lines.empty()) return;
  // Made again only when the text or the output's width changes its lines.
  if (!notes.texture || notes.texture_text != notes.text ||
      notes.texture_columns != layout.columns) {
    if (notes.texture) SDL_DestroyTexture(notes.texture);
    notes.texture = note_texture(renderer, layout);
    notes.texture_text = notes.text;
    notes.texture_columns = layout.columns;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, (note_paper >> 16) & 255, (note_paper >> 8) & 255,
                         note_paper & 255, static_cast<Uint8>(alpha));
  SDL_RenderFillRect(renderer, &layout.box);
  if (!notes.texture) return;
  SDL_SetTextureAlphaMod(notes.texture, static_cast<Uint8>(alpha));
  SDL_RenderCopy(renderer, notes.texture, nullptr, &layout.text);
}

void destroy_notes(Notes& notes) {
  if (notes.texture) SDL_DestroyTexture(notes.texture);
  notes.texture = nullptr;
  notes.texture_text.clear();
}

}  // namespace hosts::sdl
