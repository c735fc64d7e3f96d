/*
 * Prepares UTF-8 text for a fixed-width bitmap font and draws it into a pixel buffer. shown_text
 * decodes the bytes and spells out what the font lacks, broken_text folds the result into lines,
 * and draw_text_line paints one such line; utf8_text goes back to bytes. Between these steps text
 * is held as one char32_t per character cell, so counting elements is counting columns.
 */
#include "hosts/sdl/text_font.h"

#include <algorithm>
#include <cstdio>

namespace hosts::sdl {

const FontGlyph* find_text_glyph(char32_t code) {
  const std::span<const FontGlyph> glyphs = text_font_glyphs();
  // A binary search: the glyph table must stay sorted by ascending code, or glyphs that are
  // present would be missed.
  const auto at = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                                   [](const FontGlyph& g, char32_t c) { return g.code < c; });
  return (at != glyphs.end() && at->code == code) ? &*at : nullptr;
}

namespace {

void append_ascii(std::u32string& out, const char* text) {
  for (; *text != '\0'; ++text) out += static_cast<char32_t>(*text);
}

// The length of the UTF-8 character at `at` and its code, or 0 when the
// bytes there are none: overlong forms, surrogates and codes past U+10FFFF
// count as bytes of no character.
std::size_t decode(std::string_view s, std::size_t at, char32_t& code) {
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  // A character cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // `least` catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
  // reach.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::u32string shown_text(std::string_view utf8) {
  std::u32string shown;
  shown.reserve(utf8.size());
  std::array<char, 16> code_text{};
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t code = 0;
    const std::size_t length = decode(utf8, at, code);
    if (length == 0) {
      std::snprintf(code_text.data(), code_text.size(), "\\x%02X",
                    static_cast<unsigned char>(utf8[at]));
      append_ascii(shown, code_text.data());
      // Only the one bad byte is skipped, so decoding can pick up again at the next byte.
      ++at;
      continue;
    }
    at += length;
    if (code == U'\t') {
      shown += U' ';
    } else if (code == U'\n' || find_text_glyph(code) != nullptr) {
      shown += code;
    } else {
      // The longest form, U+10FFFF, takes eight characters and the closing null, well within the
      // buffer.
      std::snprintf(code_text.data(), code_text.size(), "U+%04X", static_cast<unsigned>(code));
      append_ascii(shown, code_text.data());
    }
  }
  return shown;
}

std::vector<std::u32string> broken_text(std::u32string_view shown, int columns) {
  std::vector<std::u32string> lines;
  const auto width = static_cast<std::size_t>(std::max(1, columns));
  std::size_t at = 0;
  // `<=` lets a final newline yield a last empty line, and empty text one empty line.
  while (at <= shown.size()) {
    const std::size_t newline = std::min(shown.find(U'\n', at), shown.size());
    // One paragraph, up to its newline; an empty one is an empty line.
    std::u32string_view rest = shown.substr(at, newline - at);
    if (rest.empty()) lines.emplace_back();
    while (!rest.empty()) {
      std::size_t end = std::min(rest.size(), width);
      // A word that would cross the edge moves down whole: at width 5, "ab cdefg" breaks at the
      // blank at index 2 into "ab" and "cdefg". A word with no blank before it is cut at the
      // width. A blank at index 0 does not count, since breaking there would add an empty line.
      if (end < rest.size() && rest[end] != U' ') {
        const std::size_t blank = rest.rfind(U' ', end);
        if (blank != std::u32string_view::npos && blank > 0) end = blank;
      }
      std::u32string_view line = rest.substr(0, end);
      while (!line.empty() && line.back() == U' ') line.remove_suffix(1);
      lines.emplace_back(line);
      rest.remove_prefix(end);
      while (!rest.empty() && rest.front() == U' ') rest.remove_prefix(1);
    }
    if (newline == shown.size()) break;
    at = newline + 1;
  }
  return lines;
}

// Expects valid codes, such as shown_text gives, and does not check them. U+00E9 becomes C3 A9:
// its upper bits, 3, go into the lead byte and its lower six, 0x29, into the next.
std::string utf8_text(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void draw_text_line(std::span<std::uint32_t> pixels, int stride, int width, int height, int x,
                    int y, std::u32string_view line, std::uint32_t ink) {
  const int rows = text_font_height();
  for (std::size_t i = 0; i < line.size(); ++i) {
    const FontGlyph* glyph = find_text_glyph(line[i]);
    if (!glyph) continue;
    // The cell follows from the index, so a character without a glyph leaves a gap and the rest
    // stay in their columns.
    const int left = x + static_cast<int>(i) * text_font_columns;
    for (int r = 0; r < rows; ++r) {
      const int py = y + r;
      if (py < 0 || py >= height) continue;
      for (int c = 0; c < text_font_columns; ++c) {
        const int px = left + c;
        // The top bit is the leftmost pixel. Unset bits leave the picture as it was, and pixels
        // outside width and height are dropped, so a line may start or end off the picture.
        if ((glyph->rows[r] & (0x80 >> c)) == 0 || px < 0 || px >= width) continue;
        // `stride` counts pixels, not bytes, from one row to the next.
        pixels[static_cast<std::size_t>(py) * stride + px] = ink;
      }
    }
  }
}

}  // namespace hosts::sdl
