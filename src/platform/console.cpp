/*
 * Draws text as 8×8 glyphs into the framebuffer and keeps the same characters in a grid of cells,
 * so the screen can be read back as text. Printing goes through print_item, which decides on
 * wrapping, then put_char, which paints a glyph, records it and advances the column; new_line
 * steps down or scrolls pixels and cells together. The input cursor is an XOR block over the
 * pixels and leaves the cells alone.
 */
#include "platform/console.h"

#include <algorithm>
#include <string>

#include "platform/font.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform {

namespace {

constexpr int cell = 8;

void paint_glyph(Machine& m, int row, int column, std::uint8_t c) {
  const Glyph& glyph = font_glyph(c);
  auto& bytes = m.display.framebuffer.bytes;
  // Rows and columns count from 1: row 2, column 3 starts at x 16, y 8, offset 8 * 320 + 16 =
  // 2576.
  const int x0 = (column - 1) * cell;
  const int y0 = (row - 1) * cell;
  for (int gy = 0; gy < cell; ++gy) {
    const int base = (y0 + gy) * screen_width + x0;
    for (int gx = 0; gx < cell; ++gx) {
      const bool dot = (glyph[gy] >> (7 - gx)) & 1;
      store_byte(bytes[base + gx], dot ? text_colour : cell_colour);
    }
  }
}

// The text window moves up one text row; row 25 stays.
void scroll_window(Machine& m) {
  m.host.text_replaced();
  auto& bytes = m.display.framebuffer.bytes;
  constexpr int window_end = window_rows * cell * screen_width;
  // Ascending order matters because the ranges overlap: each byte goes 2560 offsets lower and is
  // read before a later store reaches it.
  for (int i = cell * screen_width; i < window_end; ++i) {
    store_byte(bytes[i - cell * screen_width], load_byte(bytes[i]));
  }
  for (int i = window_end - cell * screen_width; i < window_end; ++i) store_byte(bytes[i], 0);
  auto& cells = m.console.cells;
  std::copy(cells.begin() + text_columns, cells.begin() + window_rows * text_columns,
            cells.begin());
  std::fill_n(cells.begin() + (window_rows - 1) * text_columns, text_columns, ' ');
}

void print_item(Machine& m, std::string_view text) {
  const auto length = static_cast<int>(text.size());
  TextConsole& con = m.console;
  // An item that does not fit moves whole to the next row: at column 38 three cells are left, so
  // four characters wrap. At column 1 a longer item stays, and put_char breaks it after column 40.
  if (length >= 1 && con.column > 1 && length > text_columns + 1 - con.column) new_line(m);
  for (const char c : text) put_char(m, static_cast<std::uint8_t>(c));
}

// XOR with 15 undoes itself, so the same call draws and removes the cursor, provided the pixels
// under it and the saved position have not changed in between.
void xor_cursor(Machine& m) {
  const TextConsole& con = m.console;
  auto& bytes = m.display.framebuffer.bytes;
  const int x0 = (con.cursor_column - 1) * cell;
  const int y0 = (con.cursor_row - 1) * cell;
  const int first = con.cursor_shape == CursorShape::insert ? 4 : 0;
  for (int gy = first; gy < cell; ++gy) {
    for (int gx = 0; gx < cell; ++gx) {
      std::uint8_t& b = bytes[(y0 + gy) * screen_width + x0 + gx];
      store_byte(b, load_byte(b) ^ text_colour);
    }
  }
}

}  // namespace

void locate(Machine& m, int row, int column) {
  if (row < 1 || row > text_rows || column < 1 || column > text_columns) {
    fatal_error(m, error_illegal_function_call, FaultSite::locate);
  }
  m.console.row = row;
  m.console.column = column;
}

void put_char(Machine& m, std::uint8_t c) {
  TextConsole& con = m.console;
  // The wrap waits for the next character, so filling column 40 of row 24 does not scroll by
  // itself.
  if (con.column > text_columns) new_line(m);
  paint_glyph(m, con.row, con.column, c);
  // Codes outside printable ASCII have no letter to say.
  con.cells[(con.row - 1) * text_columns + con.column - 1] =
      c >= 32 && c <= 126 ? static_cast<char>(c) : '?';
  ++con.column;
}

void new_line(Machine& m) {
  TextConsole& con = m.console;
  con.column = 1;
  // Row 25 counts as row 24 here: leaving it scrolls the window and lands on row 24, while row 23
  // just steps to 24.
  const int row = con.row == text_rows ? window_rows : con.row;
  if (row == window_rows) {
    scroll_window(m);
    con.row = window_rows;
  } else {
    con.row = row + 1;
  }
}

void print_string(Machine& m, std::string_view text) { print_item(m, text); }

void print_line(Machine& m, std::string_view text) {
  print_item(m, text);
  new_line(m);
}

void print_integer(Machine& m, std::int16_t value) {
  // Widened to int so that -32768 can be negated.
  const int v = value;
  std::string item = v < 0 ? "-" : " ";
  item += std::to_string(v < 0 ? -v : v);
  item += ' ';
  print_item(m, item);
}

void clear_screen(Machine& m) {
  m.host.trace("clear_screen");
  m.host.text_replaced();
  auto& bytes = m.display.framebuffer.bytes;
  for (std::uint32_t i = 0; i < visible_bytes; ++i) store_byte(bytes[i], 0);
  m.console.row = 1;
  m.console.column = 1;
  m.console.cells = TextConsole::blank_cells();
  m.console.picture.clear();
  m.console.picture_from_pack = false;
  m.console.missing_picture.clear();
  m.console.scene.clear();
  ++m.console.paintings;
}

// The view points into con.cells, so it shows later writes and must not outlive the console.
std::string_view cell_row(const TextConsole& con, int row) {
  std::string_view text(con.cells.data() + (row - 1) * text_columns, text_columns);
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

void picture_painted(Machine& m, std::string_view file_name, bool from_pack) {
  m.host.text_replaced();
  m.console.cells = TextConsole::blank_cells();
  m.console.picture = file_name;
  m.console.picture_from_pack = from_pack;
  m.console.missing_picture.clear();
  m.console.scene.clear();
  ++m.console.paintings;
}

void picture_missing(Machine& m, std::string_view file_name) {
  // Two missing pictures in a row on one screen are each said.
  m.host.text_replaced();
  m.console.missing_picture = file_name;
}

void scene_drawn(Machine& m, std::string_view name) {
  // What was typed before the scene is said before it.
  m.host.text_replaced();
  m.console.scene = name;
  ++m.console.scenes;
}

void cursor_back(Machine& m) {
  TextConsole& con = m.console;
  // Column 41, a full row, goes back to 40; at row 1, column 1 nothing moves. Cells and pixels
  // stay as they are.
  if (con.column > 1) {
    con.column = con.column > text_columns ? text_columns : con.column - 1;
  } else if (con.row > 1) {
    --con.row;
    con.column = text_columns;
  }
}

void show_input_cursor(Machine& m, CursorShape shape) {
  TextConsole& con = m.console;
  // The old block must go before the saved position is overwritten, or hiding would XOR the wrong
  // cell.
  if (con.cursor_shown) hide_input_cursor(m);
  con.cursor_shown = true;
  con.cursor_row = con.row;
  con.cursor_column = con.column > text_columns ? text_columns : con.column;
  con.cursor_shape = shape;
  xor_cursor(m);
}

void hide_input_cursor(Machine& m) {
  if (!m.console.cursor_shown) return;
  xor_cursor(m);
  m.console.cursor_shown = false;
}

}  // namespace platform
