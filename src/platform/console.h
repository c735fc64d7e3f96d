#pragma once
// The text console of the graphics mode: 40 columns by 25 rows of 8×8 cells,
// text in palette entry 15 on cells of entry 0. Rows 1 to 24 scroll; row 25
// is reached only through locate.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Machine;

inline constexpr int text_columns = 40;
inline constexpr int text_rows = 25;
inline constexpr int window_rows = 24;
inline constexpr std::uint8_t text_colour = 15;
inline constexpr std::uint8_t cell_colour = 0;

enum class CursorShape : std::uint8_t {
  normal,  // the whole cell
  insert,  // its lower four pixel rows
};

struct TextConsole {
  int row = 1;     // 1 to 25
  int column = 1;  // 1 to 41; 41 means the row is full
  // Where the input cursor is drawn, so that hiding it undoes exactly that.
  bool cursor_shown = false;
  int cursor_row = 1;
  int cursor_column = 1;
  CursorShape cursor_shape = CursorShape::normal;
  // What the console wrote in each cell, row by row, blank where nothing
  // is: the screen's text for those who cannot see it. Cleared as the
  // screen is, and when a picture paints over the text.
  std::array<char, text_columns* text_rows> cells = blank_cells();
  // The file name of the picture under the text; empty on a cleared screen.
  std::string picture;
  // Counts the times the cells were wiped (a picture, a clear), so that a
  // reader sees a picture shown again.
  std::uint32_t paintings = 0;
  // For the same readers: the picture came from the player's pack, not the
  // game's own pictures.
  bool picture_from_pack = false;
  // The last picture the game could not find since the screen was last
  // painted or cleared: the screen shows what was there before.
  std::string missing_picture;
  // The game waits for any key (not a key of a command line), and how many
  // such waits it has begun, so that each is said once.
  bool awaiting_key = false;
  std::uint32_t key_waits = 0;
  // The drawn scene over the screen since it was last painted or cleared
  // ("tank attack"), and how many have begun, so that each is said once.
  std::string scene;
  std::uint32_t scenes = 0;

  static constexpr std::array<char, text_columns * text_rows> blank_cells() {
    std::array<char, text_columns * text_rows> blank{};
    blank.fill(' ');
    return blank;
  }
};

// The text of row `row` (1 to 25) as written, trailing blanks left out.
std::string_view cell_row(const TextConsole& con, int row);

// A picture has begun to paint over the whole screen: its text is gone.
void picture_painted(Machine& m, std::string_view file_name, bool from_pack = false);

// The picture `file_name` was not found: the screen keeps what it showed.
void picture_missing(Machine& m, std::string_view file_name);

// A drawn scene named `name` begins over the screen, its text left as it was.
void scene_drawn(Machine& m, std::string_view name);

// Moves the cursor; a row outside 1 to 25 or a column outside 1 to 40 ends
// the program with error 5.
void locate(Machine& m, int row, int column);

// One item each: a new line first when the item would run past column 40.
void print_string(Machine& m, std::string_view text);
void print_line(Machine& m, std::string_view text);
void print_integer(Machine& m, std::int16_t value);  // sign place, digits, a blank

// Every pixel to 0 and the cursor home; the palette is kept.
void clear_screen(Machine& m);

// The primitives of the line editor.
void put_char(Machine& m, std::uint8_t c);  // any code, shown with its glyph
void new_line(Machine& m);
void cursor_back(Machine& m);  // one cell back, from column 1 to 40 of the row above
void show_input_cursor(Machine& m, CursorShape shape);
void hide_input_cursor(Machine& m);

}  // namespace platform
