#pragma once
// The command line: a small line editor with echo on the graphics screen,
// and the reader of the number it holds.

#include <cstdint>

namespace platform {

struct Machine;

// Reads one line from the key queue, echoed from the text cursor on, and
// returns the signed 16-bit number it holds; asks again ("Redo from start")
// until it holds one. Ctrl+C or Ctrl+Break ends the program.
std::int16_t read_integer_line(Machine& m);

// A short tone; the game does not wait for it.
void beep(Machine& m);

}  // namespace platform
