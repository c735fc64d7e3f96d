#include "hosts/sdl/note.h"

#include <algorithm>
#include <array>

#include "platform/font.h"

namespace hosts::sdl {

namespace {

constexpr int cell = 8;                // the font's cell, in dots
constexpr int line_height = 10;        // a line and the gap under it, in dots
constexpr int padding_dots = 3;        // around the text, inside the box
constexpr int margin_cells = 1;        // between the box and the output's edges
constexpr int widest_line = 56;        // characters: longer lines are broken
constexpr std::size_t most_lines = 8;  // a long path at 640×480 takes five

// Lines of at most `columns` characters, broken at spaces where there are
// any (a long path is cut where the line ends).
std::vector<std::string> broken_lines(const std::string& text, int columns) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  const auto width = static_cast<std::size_t>(columns);
  while (at < text.size() && lines.size() < most_lines) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    std::size_t end = std::min(text.size(), at + width);
    if (end < text.size() && text[end] != ' ') {
      const std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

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

std::string note_characters(std::string_view utf8) {
  std::string shown;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto u = static_cast<unsigned char>(utf8[i]);
    if (u >= 0x80) {
      // One mark for the whole sequence: its continuation bytes are skipped.
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
      shown += '?';
    } else {
      shown += (u < 32 || u == 127) ? '?' : static_cast<char>(u);
    }
  }
  return shown;
}

NoteLayout note_layout(Size output, std::string_view text) {
  NoteLayout layout;
  // Dots of two pixels at 640×480 and up to 1080 lines; larger on larger screens.
  layout.scale = std::max(2, output.height / 400);
  const int dot = layout.scale;
  layout.padding = padding_dots * dot;
  const int room = output.width - 2 * (margin_cells * cell * dot + layout.padding);
  layout.columns = std::clamp(room / (cell * dot), 1, widest_line);
  layout.lines = broken_lines(note_characters(text), layout.columns);
  std::size_t longest = 0;
  for (const std::string& line : layout.lines) longest = std::max(longest, line.size());
  const int w = static_cast<int>(longest) * cell * dot + 2 * layout.padding;
  const int h = (static_cast<int>(layout.lines.size()) * line_height - (line_height - cell)) * dot +
                2 * layout.padding;
  layout.box =
      SDL_Rect{(output.width - w) / 2, output.height - h - margin_cells * cell * dot, w, h};
  return layout;
}

namespace {

// The note at one pixel a dot, the size of the box over the scale.
SDL_Texture* note_texture(SDL_Renderer* renderer, const NoteLayout& layout) {
  const int w = layout.box.w / layout.scale;
  const int h = layout.box.h / layout.scale;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0xFF000000u | note_paper);
  for (std::size_t row = 0; row < layout.lines.size(); ++row) {
    const std::string& line = layout.lines[row];
    for (std::size_t col = 0; col < line.size(); ++col) {
      const platform::Glyph& glyph = platform::font_glyph(static_cast<std::uint8_t>(line[col]));
      const int left = padding_dots + static_cast<int>(col) * cell;
      const int top = padding_dots + static_cast<int>(row) * line_height;
      for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
          if ((glyph[y] & (0x80 >> x)) == 0) continue;
          pixels[static_cast<std::size_t>(top + y) * w + left + x] = 0xFF000000u | note_ink;
        }
      }
    }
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
  if (!notes.texture) return;
  SDL_SetTextureAlphaMod(notes.texture, static_cast<Uint8>(alpha));
  SDL_RenderCopy(renderer, notes.texture, nullptr, &layout.box);
}

void destroy_notes(Notes& notes) {
  if (notes.texture) SDL_DestroyTexture(notes.texture);
  notes.texture = nullptr;
  notes.texture_text.clear();
}

}  // namespace hosts::sdl
