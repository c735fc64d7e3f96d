#pragma once
// The command line: a small line editor with echo on the graphics screen,
// and the reader of the number it holds.

#include <cstdint>
#include <string>

#include "platform/keys.h"

namespace platform {

struct Machine;

// Reads one line from the key queue, echoed from the text cursor on, and
// returns the signed 16-bit number it holds; asks again ("Redo from start")
// until it holds one. Ctrl+C or Ctrl+Break ends the program.
std::int16_t read_integer_line(Machine& m);

// A short tone; the game does not wait for it.
void beep(Machine& m);

inline constexpr std::size_t max_line_length = 255;

// One attempt at a line. The line is shown from where the console cursor
// stood when the attempt began, and between keys the console cursor stands
// on the cell of `index`.
struct LineEditor {
  std::string text;       // 0 to 255 characters
  std::size_t index = 0;  // 0 to text.size()
  bool insert_mode = false;
};

enum class KeyOutcome : std::uint8_t {
  editing,   // the line goes on
  accepted,  // Enter: the console has started a new line
  broke,     // Ctrl+C or Ctrl+Break: nothing done yet, see break_line
};

// Starts an attempt at the console cursor.
void begin_line(Machine& m, LineEditor& editor);

// Acts on one key, with echo and beeps. The input cursor must be hidden.
KeyOutcome apply_key(Machine& m, LineEditor& editor, const Key& key);

// The break: "*Break*" after the typed text, "Hit any key to return to
// system" on the next row, one key, and the end of the program.
[[noreturn]] void break_line(Machine& m, LineEditor& editor);

}  // namespace platform
