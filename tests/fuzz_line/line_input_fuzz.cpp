// Fuzzes the line editor and the number reader.
//
// Input: a start row byte, a start column byte (41 starts on a full row),
// then keys: a byte 1 to 255 is that character, a 0 takes the next byte as
// a key without a character. The raw bytes are also read as a number line.
//
// Checked: the line never holds more than 255 characters, the editing
// cursor rests on a real cell and on the cell of its index, nothing is
// written past the visible screen or (for a line begun in the window) on
// row 25, and blanks around a line never change what it reads as.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/headless/script_host.h"
#include "platform/line_input.h"
#include "platform/machine.h"
#include "platform/number_reader.h"

using namespace platform;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool same(const NumberReading& a, const NumberReading& b) {
  return a.status == b.status && a.value == b.value;
}

void check_number_reader(std::string_view text) {
  const NumberReading r = read_number(text);
  const std::string padded = "  " + std::string(text) + "  ";
  check(same(r, read_number(padded)));
}

constexpr std::uint8_t hidden_sentinel = 0xA5;
constexpr int special_count = static_cast<int>(SpecialKey::other);  // up .. other

// Where the cell of index k stands, for a line begun in the window: the
// window scrolls once for each row the line has needed below row 24.
struct LineModel {
  int start_row = 1;
  int start_column = 1;
  std::size_t furthest_cell = 0;

  int virtual_row(std::size_t k) const {
    return start_row + (start_column - 1 + static_cast<int>(k)) / text_columns;
  }
  int row(std::size_t k) const {
    const int scrolled =
        virtual_row(furthest_cell) > window_rows ? virtual_row(furthest_cell) - window_rows : 0;
    return virtual_row(k) - scrolled;
  }
  int column(std::size_t k) const {
    return (start_column - 1 + static_cast<int>(k)) % text_columns + 1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_number_reader(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size < 2) return 0;

  hosts::headless::ScriptHost host({}, hosts::headless::ScriptOptions{});
  auto machine = std::make_unique<Machine>(host);
  Machine& m = *machine;
  host.bind(m);
  set_graphics_mode(m);
  auto& bytes = m.display.framebuffer.bytes;
  for (std::size_t i = visible_bytes; i < bytes.size(); ++i) bytes[i] = hidden_sentinel;

  const int row = 1 + data[0] % text_rows;
  const int column = 1 + data[1] % (text_columns + 1);
  if (column > text_columns) {
    locate(m, row, text_columns);
    put_char(m, '-');  // a full row
  } else {
    locate(m, row, column);
  }
  // The model holds while nothing has been written on row 25.
  bool modelled = row < text_rows;

  LineEditor editor;
  LineModel model;
  auto begin = [&] {
    begin_line(m, editor);
    model = LineModel{m.console.row, m.console.column, 0};
    modelled = modelled && m.console.row < text_rows;
  };
  begin();

  for (std::size_t i = 2; i < size; ++i) {
    Key key = char_key(data[i]);
    if (data[i] == 0) {
      if (++i == size) break;
      key = special_key(static_cast<SpecialKey>(1 + data[i] % special_count), 1);
    }
    const KeyOutcome outcome = apply_key(m, editor, key);
    check(editor.text.size() <= max_line_length);
    check(editor.index <= editor.text.size());
    if (outcome == KeyOutcome::broke) {
      try {
        break_line(m, editor);
      } catch (const hosts::headless::ProgramExit&) {
        // The break waited for a key the empty script never gives.
      }
      break;
    }
    if (outcome == KeyOutcome::accepted) {
      check_number_reader(editor.text);
      begin();
      continue;
    }
    check(m.console.row >= 1 && m.console.row <= text_rows);
    check(m.console.column >= 1 && m.console.column <= text_columns);
    if (modelled) {
      const std::size_t last = editor.text.empty() ? 0 : editor.text.size() - 1;
      model.furthest_cell = std::max({model.furthest_cell, editor.index, last});
      check(m.console.row == model.row(editor.index));
      check(m.console.column == model.column(editor.index));
    }
  }

  for (std::size_t i = visible_bytes; i < bytes.size(); ++i) check(bytes[i] == hidden_sentinel);
  if (row < text_rows) {
    for (std::uint32_t i = window_rows * 8 * screen_width; i < visible_bytes; ++i) {
      check(bytes[i] == 0);
    }
  }
  return 0;
}
