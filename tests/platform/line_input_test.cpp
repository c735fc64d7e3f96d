/*
 * Checks the line editor and the integer prompt built on it at two levels. The lower level feeds
 * keys straight to apply_key and compares the text, index, insert mode, beeps, console cursor and
 * pixels. The upper level runs read_integer_line on a TestMachine whose script or key queue
 * supplies the typing, then reads the result, the trace and the screen. A test sets graphics mode
 * and places the cursor first, because begin_line takes the start of the line from the console
 * position. The random tests hold long key sequences against a small model of wrapping and
 * scrolling, and mark the framebuffer past its visible part to catch stray writes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/line_input.h"
#include "platform/machine.h"
#include "platform/number_reader.h"
#include "test_machine.h"

using namespace platform;
using testing_support::TestMachine;

namespace {

// Space-separated tokens: a key name of more than one character is that key;
// any other token is typed character by character.
std::vector<Key> keys_of(std::string_view names) {
  std::vector<Key> keys;
  std::istringstream in{std::string(names)};
  // Extraction splits on whitespace, so a blank to be typed has to be spelled "Space". A long
  // token that names no key falls through to the loop below: "cd..ef" becomes six typed
  // characters.
  for (std::string token; in >> token;) {
    if (token.size() > 1) {
      if (const auto press = press_from_name(token)) {
        // A press such as Shift queues nothing and so adds no key, but the token is still used up;
        // without the continue its letters would be typed.
        if (press->queues) keys.push_back(press->key);
        continue;
      }
    }
    for (const char c : token) keys.push_back(char_key(static_cast<std::uint8_t>(c)));
  }
  return keys;
}

int count_lines(const TestMachine& t, std::string_view line) {
  // Whole lines are compared, so "# redo_from_start" does not count a line reading "#
  // redo_from_start 6".
  const auto lines = t.trace_lines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Until the drawn font lands every glyph is the same box, and text cannot be
// read back from the screen.
bool font_reads_back() { return font_glyph('A') != font_glyph('B'); }

// Rows and columns count from 1 and bit 7 of a glyph row is its leftmost pixel. Row 12, column 3
// covers x 16 to 23 and y 88 to 95. Background pixels are compared too, so leftovers of an earlier
// character fail the check.
bool cell_is(const TestMachine& t, int row, int column, std::uint8_t c) {
  const Glyph& glyph = font_glyph(c);
  for (int gy = 0; gy < 8; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      const bool dot = (glyph[gy] >> (7 - gx)) & 1;
      if (t.pixel((column - 1) * 8 + gx, (row - 1) * 8 + gy) != (dot ? text_colour : cell_colour))
        return false;
    }
  }
  return true;
}

// Tests for raw pixel value 0 instead of cell_colour: the question is whether the cell was ever
// drawn, not whether it looks like a blank.
bool cell_untouched(const TestMachine& t, int row, int column) {
  for (int gy = 0; gy < 8; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      if (t.pixel((column - 1) * 8 + gx, (row - 1) * 8 + gy) != 0) return false;
    }
  }
  return true;
}

// The cells from (row, column) on, wrapping after column 40, show `text`.
::testing::AssertionResult shows(const TestMachine& t, int row, int column, std::string_view text) {
  for (const char c : text) {
    if (!cell_is(t, row, column, static_cast<std::uint8_t>(c))) {
      return ::testing::AssertionFailure()
             << "cell " << row << "," << column << " is not '" << c << "'";
    }
    // The step to the next cell comes after the check, so a text that ends in column 40 does not
    // look at the following row.
    if (++column > text_columns) {
      column = 1;
      ++row;
    }
  }
  return ::testing::AssertionSuccess();
}

// One attempt on a cleared screen, fed keys one at a time.
struct Editing {
  explicit Editing(int row = 12, int column = 1) {
    // The order matters: begin_line records where the line starts, so the cursor must already
    // stand at the wanted cell.
    set_graphics_mode(*t);
    locate(*t, row, column);
    begin_line(*t, editor);
  }
  // Returns the outcome of the last key alone, or editing when the names give no key. Keys after
  // an accepting or breaking one would still be applied, so such a key belongs at the end.
  KeyOutcome press(std::string_view names) {
    KeyOutcome last = KeyOutcome::editing;
    for (const Key& key : keys_of(names)) last = apply_key(*t, editor, key);
    return last;
  }
  int row() const { return t.machine->console.row; }
  int column() const { return t.machine->console.column; }

  TestMachine t;
  LineEditor editor;
};

std::string blanks(std::size_t n) { return std::string(n, ' '); }

}  // namespace

TEST(LineEditor, KeysAndTheLinesTheyLeave) {
  const struct {
    const char* keys;
    std::string line;
    std::size_t index;
    // Rows that leave out the last two fields still assert something: insert mode is off and
    // nothing beeped.
    bool insert_mode = false;
    int beeps = 0;
  } cases[] = {
      {"12", "12", 2},
      // Overwrite, and insert after Ins or Ctrl+R.
      {"12 Home 9", "92", 1},
      {"12 Home Ins 9", "912", 1, true},
      {"12 Home Ctrl+R 9", "912", 1, true},
      {"12 Ins Ins Home 9", "92", 1},
      {"123 Left Left 9", "193", 2},
      // Backspace: before the cursor; at the start the character under it.
      {"12 Backspace", "1", 1},
      {"12 Ctrl+H", "1", 1},
      {"123 Left Backspace", "13", 1},
      {"12 Home Backspace", "2", 0},
      {"Backspace", "", 0},
      // Del: under the cursor; nothing at the end.
      {"123 Home Del", "23", 0},
      {"123 Left Left Del", "13", 1},
      {"12 Del", "12", 2},
      // Esc and Ctrl+U clear the line; Ctrl+End and Ctrl+E cut it at the cursor.
      {"123 Esc", "", 0},
      {"123 Ctrl+[", "", 0},
      {"123 Left Ctrl+U", "", 0},
      {"12345 Home Right Right Ctrl+E", "12", 2},
      {"12345 Left Left Ctrl+End", "123", 3},
      {"12 Ctrl+E", "12", 2},
      // Right at the end types a blank.
      {"1 Right", "1 ", 2},
      {"1 Ctrl+\\", "1 ", 2},
      {"12 Home Right", "12", 1},
      {"12 Ctrl+] 9", "19", 2},
      {"12 Home End 3", "123", 3},
      {"12 Home Ctrl+N 3", "123", 3},
      {"12 Ctrl+K 9", "92", 1},
      // Tab: blanks up to the next multiple of 8, as typed characters.
      {"Tab", blanks(8), 8},
      {"Ctrl+I", blanks(8), 8},
      {"abc Tab", "abc" + blanks(5), 8},
      {"abcdefg Tab x", "abcdefg x", 9},
      {"12345678 Tab", "12345678" + blanks(8), 16},
      {"ab Home Tab", blanks(8), 8},
      {"ab Home Ins Tab", blanks(8) + "ab", 8, true},
      // Words are runs of letters and digits.
      {"ab Space cd..ef Ctrl+Left", "ab cd..ef", 7},
      {"ab Space cd..ef Ctrl+Left Ctrl+Left", "ab cd..ef", 3},
      {"ab Space cd..ef Ctrl+B Ctrl+B Ctrl+B", "ab cd..ef", 0},
      {"ab Space cd..ef Home Ctrl+Right", "ab cd..ef", 3},
      {"ab Space cd..ef Home Ctrl+F Ctrl+F", "ab cd..ef", 7},
      {"ab Space cd..ef Home Ctrl+F Ctrl+F Ctrl+F", "ab cd..ef", 9},
      {"..x9 Ctrl+Left", "..x9", 2},
      {"... Ctrl+Left", "...", 0},
      // The moves and line-wide deletes leave insert mode; the others keep it.
      {"12 Ins Left 9", "19", 2},
      {"12 Ins Home 9", "92", 1},
      {"12 Ins End", "12", 2},
      {"12 Ins Right", "12 ", 3},
      {"12 Ins Ctrl+Left", "12", 0},
      {"12 Ins Home Ctrl+Right", "12", 2},
      {"12 Ins Ctrl+E", "12", 2},
      {"12 Ins Esc", "", 0},
      {"12 Ins Ctrl+Enter", "12", 2},
      {"12 Ins Backspace", "1", 1, true},
      {"123 Left Left Ins Del", "13", 1, true},
      {"12 Ins Tab", "12" + blanks(6), 8, true},
      {"12 Ins F1", "12", 2, true},
      {"12 Ins Up", "12", 2, true, 1},
      // Control characters not named are entered.
      {"Ctrl+A Ctrl+D Ctrl+O Ctrl+P Ctrl+Q Ctrl+S Ctrl+V Ctrl+W Ctrl+X Ctrl+Y Ctrl+Z",
       "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 11},
      // Keys that do nothing, and keys that beep.
      {"12 F1 F12 Ctrl+T Ctrl+PgUp Shift Ctrl CapsLock Ctrl+J", "12", 2},
      {"12 Up Down PgUp PgDn Ctrl+Home Ctrl+PgDn Shift+Tab Ctrl+2 Ctrl+G Ctrl+L Ctrl+6 Ctrl+- "
       "Alt+X Alt+1 Alt+- Alt+= Shift+F3 Ctrl+F1 Alt+F12",
       "12", 2, false, 19},
  };
  for (const auto& c : cases) {
    // A new machine and editor for each row keep beeps, text and insert mode from carrying over.
    Editing e;
    EXPECT_EQ(e.press(c.keys), KeyOutcome::editing) << c.keys;
    // Tab depends on the index, not on the length. "abc Tab" goes from 3 to 8 with five blanks,
    // while "ab Home Tab" starts at 0 and overwrites "ab" with the first two of eight.
    EXPECT_EQ(e.editor.text, c.line) << c.keys;
    EXPECT_EQ(e.editor.index, c.index) << c.keys;
    EXPECT_EQ(e.editor.insert_mode, c.insert_mode) << c.keys;
    // Each beep is one trace line. The last row expects 19, one for each key name after "12".
    EXPECT_EQ(count_lines(e.t, "beep"), c.beeps) << c.keys;
  }
}

TEST(LineEditor, EnterAcceptsAndTheBreakKeysBreak) {
  const std::pair<const char*, KeyOutcome> cases[] = {
      {"12 Enter", KeyOutcome::accepted},
      {"12 Ctrl+M", KeyOutcome::accepted},
      {"12 Ctrl+C", KeyOutcome::broke},
      {"12 Ctrl+Break", KeyOutcome::broke},
      {"12 Ins Home Enter", KeyOutcome::accepted},
  };
  for (const auto& [keys, outcome] : cases) {
    Editing e;
    EXPECT_EQ(e.press(keys), outcome) << keys;
    // Both outcomes leave the text in the editor, where it can still be read after the key.
    EXPECT_EQ(e.editor.text, "12") << keys;
    // An accepted line must end with insert mode off; for a broken line the condition is false
    // whatever the mode, so nothing is asked of it.
    EXPECT_FALSE(e.editor.insert_mode && outcome == KeyOutcome::accepted) << keys;
  }
}

TEST(LineEditor, TheLineHoldsAtMost255Characters) {
  Editing e;
  e.press(std::string(255, '1'));
  ASSERT_EQ(e.editor.text.size(), 255u);
  EXPECT_EQ(count_lines(e.t, "beep"), 0);

  e.press("2");  // at the end
  // Right at the end types a blank, which would be character 256 as well, so it is refused with
  // the second beep.
  e.press("Right");
  EXPECT_EQ(e.editor.text, std::string(255, '1'));
  EXPECT_EQ(count_lines(e.t, "beep"), 2);

  e.press("Home Ins 3");  // inserted in the middle
  EXPECT_EQ(e.editor.text, std::string(255, '1'));
  EXPECT_EQ(count_lines(e.t, "beep"), 3);

  // Home also switches off the insert mode left on by the step before. Without it the 3 would be
  // an insertion and be refused again.
  e.press("Home 3");  // overwriting does not lengthen it
  EXPECT_EQ(e.editor.text, "3" + std::string(254, '1'));
  EXPECT_EQ(count_lines(e.t, "beep"), 3);

  // Tab at 250 enters five blanks and refuses the sixth.
  Editing tab;
  // From index 250 the next multiple of 8 is 256, so Tab wants six blanks. Five reach the limit of
  // 255 and the sixth gives the single beep.
  tab.press(std::string(250, '1') + " Tab");
  EXPECT_EQ(tab.editor.text, std::string(250, '1') + blanks(5));
  EXPECT_EQ(count_lines(tab.t, "beep"), 1);
}

TEST(LineEditor, ConsoleCursorStandsOnTheCellOfTheIndex) {
  const std::string forty(40, 'x');
  const struct {
    int row, column;
    std::string keys;
    // The cell offset is the start column less 1 plus the index; dividing by 40 gives the rows to
    // go down, and the remainder plus 1 the column. For 255 characters from 12,1 that is 6 rows
    // and remainder 15, hence 18,16. From 24,30 ten characters put the cursor in column 40 without
    // scrolling, and an eleventh moves it on and scrolls.
    int want_row, want_column;
  } cases[] = {
      {12, 1, "12", 12, 3},
      {12, 1, "12 Home", 12, 1},
      // Never in column 41: the cell of the index is on the next row.
      {12, 1, forty, 13, 1},
      {12, 1, forty + " Left", 12, 40},
      {12, 1, forty + " Left Right", 13, 1},
      {12, 1, forty + "y Home", 12, 1},
      {12, 1, forty + "y Home Ctrl+Right", 13, 2},
      {12, 35, "123456", 13, 1},
      {12, 35, "123456 Home", 12, 35},
      {12, 1, std::string(255, '1'), 18, 16},
      // Wrapping on row 24 scrolls the window; the line moves up with it.
      {24, 1, forty, 24, 1},
      {24, 1, forty + " Left", 23, 40},
      {24, 1, forty + " Home", 23, 1},
      {24, 30, "0123456789 Home", 24, 30},
      {24, 30, "0123456789a Home", 23, 30},
      // A full row scrolls only once the cursor needs the next one.
      {24, 30, "0123456789 Home Ins a", 24, 31},
      {24, 30, "0123456789 Home Ins a End", 24, 1},
      {24, 30, "0123456789 Home Ins a End Home", 23, 30},
  };
  for (const auto& c : cases) {
    Editing e(c.row, c.column);
    e.press(c.keys);
    EXPECT_EQ(e.row(), c.want_row) << c.row << "," << c.column << ": " << c.keys;
    EXPECT_EQ(e.column(), c.want_column) << c.row << "," << c.column << ": " << c.keys;
  }
}

TEST(LineEditor, ChangesInTheMiddleRepaintToTheEnd) {
  {
    Editing e;
    e.press("12345 Home Del");
    // The trailing blank is part of the check: the cell that held the 5 must be painted over once
    // the line is shorter.
    EXPECT_TRUE(shows(e.t, 12, 1, "2345 "));
    EXPECT_TRUE(cell_untouched(e.t, 12, 7));
  }
  {
    Editing e;
    e.press("123 Home Ins 9");
    EXPECT_TRUE(shows(e.t, 12, 1, "9123"));
    EXPECT_EQ(e.column(), 2);
  }
  {
    // A deletion in the first row of a two-row line pulls the second row along.
    Editing e;
    const std::string line = std::string(40, 'a') + "bcde";
    e.press(line + " Home Del");
    // The 44 characters shrink to 43: the b moves from row 13 up to column 40 of row 12, and row
    // 13 shows "cde" and a painted blank.
    EXPECT_TRUE(shows(e.t, 12, 1, line.substr(1) + " "));
    EXPECT_TRUE(cell_untouched(e.t, 13, 6));
    EXPECT_EQ(e.row(), 12);
    EXPECT_EQ(e.column(), 1);
  }
  {
    Editing e;
    e.press("123 Left Ctrl+E");
    EXPECT_TRUE(shows(e.t, 12, 1, "12 "));
    // Esc continues the same attempt. The line once reached column 3, so three cells must now be
    // painted blanks, while column 4 was never drawn.
    e.press("Esc");
    EXPECT_TRUE(shows(e.t, 12, 1, "   "));
    EXPECT_TRUE(cell_untouched(e.t, 12, 4));
    EXPECT_EQ(e.column(), 1);
  }
  {
    // The line wrapped at row 24: the window scrolled, and row 24 holds the rest.
    Editing e(24, 1);
    e.press(std::string(40, 'x'));
    EXPECT_TRUE(shows(e.t, 23, 1, std::string(40, 'x')));
    // The cursor's new cell is expected as a painted blank, unlike its neighbour in column 2,
    // which still has pixel value 0.
    EXPECT_TRUE(shows(e.t, 24, 1, " "));
    EXPECT_TRUE(cell_untouched(e.t, 24, 2));
  }
  {
    // A control character shows with its own glyph.
    Editing e;
    e.press("Ctrl+A");
    EXPECT_TRUE(cell_is(e.t, 12, 1, 1));
  }
}

TEST(LineEditor, LineThatBeginsOnAFullRowStartsOnTheNextRow) {
  TestMachine t;
  set_graphics_mode(*t);
  locate(*t, 12, 1);
  print_string(*t, std::string(40, '-'));
  LineEditor editor;
  // The dashes fill row 12 completely, so begin_line has to move to 13,1 before it records the
  // start. Otherwise Home below would return to the wrong cell.
  begin_line(*t, editor);
  EXPECT_EQ(t->console.row, 13);
  EXPECT_EQ(t->console.column, 1);
  for (const Key& key : keys_of("5 Home")) apply_key(*t, editor, key);
  EXPECT_EQ(editor.text, "5");
  EXPECT_EQ(t->console.row, 13);
  EXPECT_EQ(t->console.column, 1);
  EXPECT_TRUE(cell_is(t, 13, 1, '5'));
}

TEST(ReadIntegerLine, TypedLinesAndTheirResults) {
  // Blanks inside a number are skipped, so "1 2" is 12. Halves round to the even neighbour: 2.5
  // gives 2 and 3.5 gives 4. "&17" is octal, 1 * 8 + 7 = 15, and an empty line counts as 0.
  const struct {
    const char* typed;
    std::int16_t value;
  } cases[] = {
      {"6", 6},    {" +6 ", 6},  {"1 2", 12}, {"2.5", 2},  {"3.5", 4}, {"6.4", 6},
      {"1E1", 10}, {"&H1F", 31}, {"&17", 15}, {"12%", 12}, {"", 0},    {"-32768", -32768},
  };
  for (const auto& c : cases) {
    TestMachine t(std::string("type ") + c.typed + "\nkey Enter\n");
    set_graphics_mode(*t);
    locate(*t, 12, 1);
    EXPECT_EQ(read_integer_line(*t), c.value) << '"' << c.typed << '"';
    // Enter leaves the cursor at the start of the row below the line.
    EXPECT_EQ(t->console.row, 13) << '"' << c.typed << '"';
    EXPECT_EQ(t->console.column, 1) << '"' << c.typed << '"';
  }
}

TEST(ReadIntegerLine, MessagesLandOnTheirRowsAndTheLineIsAskedAgain) {
  // The number in the trace follows the message shown before the retry: 6 with "Overflow", 13 with
  // "Type mismatch", none for plain bad input. A % suffix changes the case: 40000 overflows, but
  // 40000% is a type mismatch. "&HFFFF" overflows as well and is not read as -1.
  const struct {
    const char* typed;
    const char* trace;
    std::vector<std::string> rows;  // from row 14 on
  } cases[] = {
      {"6x", "# redo_from_start", {"Redo from start"}},
      {"x", "# redo_from_start", {"Redo from start"}},
      {"1,2", "# redo_from_start", {"Redo from start"}},
      {"40000", "# redo_from_start 6", {"Overflow", "Redo from start"}},
      {"32768", "# redo_from_start 6", {"Overflow", "Redo from start"}},
      {"&HFFFF", "# redo_from_start 6", {"Overflow", "Redo from start"}},
      {"1.5%", "# redo_from_start 13", {"Type mismatch", "Redo from start"}},
      {"40000%", "# redo_from_start 13", {"Type mismatch", "Redo from start"}},
  };
  for (const auto& c : cases) {
    // The retry begins with an empty line where the messages end.
    TestMachine t(std::string("type ") + c.typed + "\nkey Enter\ntype 7\nkey Enter\n");
    set_graphics_mode(*t);
    locate(*t, 12, 1);
    EXPECT_EQ(read_integer_line(*t), 7) << c.typed;
    EXPECT_EQ(count_lines(t, c.trace), 1) << c.typed;
    // The typed line is on row 12, row 13 stays empty and the messages start on row 14. One
    // message puts the retry on row 15, two put it on row 16.
    const int retry_row = 14 + static_cast<int>(c.rows.size());
    EXPECT_TRUE(shows(t, retry_row, 1, "7")) << c.typed;
    EXPECT_TRUE(cell_untouched(t, retry_row, 2)) << c.typed;
    EXPECT_EQ(t->console.row, retry_row + 1) << c.typed;
    // row_text needs glyphs that differ from each other, so these checks are skipped while the
    // font cannot be told apart.
    if (font_reads_back()) {
      EXPECT_EQ(t.row_text(12), c.typed);
      EXPECT_EQ(t.row_text(13), "");
      for (std::size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(t.row_text(14 + static_cast<int>(i)), c.rows[i]);
    }
  }
}

TEST(ReadIntegerLine, KeysQueuedBeforeTheCallAreTakenAsTyped) {
  {
    TestMachine t;
    set_graphics_mode(*t);
    // This machine has no script, so the queued Enter alone has to end the call; the empty line
    // reads as 0.
    deliver_press(t->keyboard, KeyPress{true, char_key(13)});
    EXPECT_EQ(read_integer_line(*t), 0);
  }
  {
    TestMachine t("key Enter\n");
    set_graphics_mode(*t);
    deliver_press(t->keyboard, KeyPress{true, char_key('3')});
    deliver_press(t->keyboard, KeyPress{true, char_key('4')});
    // The two queued digits must be taken before the scripted Enter; the other order would accept
    // an empty line and give 0.
    EXPECT_EQ(read_integer_line(*t), 34);
  }
}

TEST(ReadIntegerLine, TheInputCursorLeavesNoTrace) {
  TestMachine t("type 1\nkey Ins\ntype 2\nkey Left\nkey Enter\n");
  set_graphics_mode(*t);
  locate(*t, 12, 1);
  EXPECT_EQ(read_integer_line(*t), 12);
  EXPECT_TRUE(shows(t, 12, 1, "12"));
  // The cursor waited in column 3 after the 2 was typed, and Left then moved it away. The cell
  // must be back at pixel value 0, not merely look blank.
  EXPECT_TRUE(cell_untouched(t, 12, 3));
}

TEST(ReadIntegerLine, TheInputCursorShowsTheModeWhileWaiting) {
  // The script runs out while the editor waits, with the cursor on the screen.
  const struct {
    const char* script;
    int column;
    char under;
    int first_pixel_row;  // of the cell's eight that the cursor covers
  } cases[] = {
      {"type 12\n", 3, ' ', 0},
      {"type 12\nkey Ins\n", 3, ' ', 4},
      {"type 12\nkey Ctrl+R\nkey Home\n", 1, '1', 0},  // Home switches insert mode off
      {"type 12\nkey Ins\nkey Backspace\n", 2, ' ', 4},
  };
  for (const auto& c : cases) {
    TestMachine t(c.script);
    set_graphics_mode(*t);
    locate(*t, 12, 1);
    // The run ends with 3 when the script is used up during the wait, which freezes the screen
    // with the cursor still drawn.
    EXPECT_EQ(t.run([](Machine& m) { read_integer_line(m); }), 3) << c.script;
    const Glyph& under = font_glyph(static_cast<std::uint8_t>(c.under));
    for (int gy = 0; gy < 8; ++gy) {
      for (int gx = 0; gx < 8; ++gx) {
        const bool dot = (under[gy] >> (7 - gx)) & 1;
        const int plain = dot ? text_colour : cell_colour;
        // The cursor inverts what is under it: XOR with 15 flips the low four bits of the colour.
        // It covers all eight pixel rows in overwrite mode and the lower four, 4 to 7, in insert
        // mode.
        const int want = gy >= c.first_pixel_row ? plain ^ 15 : plain;
        ASSERT_EQ(t.pixel((c.column - 1) * 8 + gx, 11 * 8 + gy), want)
            << c.script << " " << gx << "," << gy;
      }
    }
  }
}

TEST(ReadIntegerLine, The256thCharacterBeeps) {
  // 254 blanks and a 5 fill the line; the 7 is refused.
  TestMachine t("type " + blanks(254) + "57\nkey Enter\n");
  set_graphics_mode(*t);
  locate(*t, 12, 1);
  // The refused 7 is dropped without spoiling the line, so Enter still accepts it, and the 254
  // blanks do not affect the value.
  EXPECT_EQ(read_integer_line(*t), 5);
  EXPECT_EQ(count_lines(t, "beep"), 1);
}

TEST(ReadIntegerLine, BreakShowsItsMessageWaitsForAKeyAndEnds) {
  const struct {
    std::string before;  // script lines before the break key
    const char* key;
    int break_row, break_column;
  } cases[] = {
      {"type 12\n", "Ctrl+C", 12, 3},
      {"type 12\n", "Ctrl+Break", 12, 3},
      {"", "Ctrl+C", 12, 1},
      // The cursor goes to the end of the line first.
      {"type 123\nkey Home\n", "Ctrl+C", 12, 4},
      {"type " + std::string(40, '9') + "\n", "Ctrl+C", 13, 1},
  };
  for (const auto& c : cases) {
    // Shift ends the wait after the message although it puts no key in the queue, so the queue can
    // be expected empty afterwards.
    const std::string script = c.before + "key " + c.key + "\nkey Shift\n";
    TestMachine t(script);
    set_graphics_mode(*t);
    locate(*t, 12, 1);
    const int status = t.run([](Machine& m) {
      // The break has to end the whole run from inside the call. If read_integer_line merely
      // returned, the loop would call it again and the trace would not end with this tail.
      for (;;) {
        read_integer_line(m);
      }
    });
    EXPECT_EQ(status, 0) << c.before;
    const auto lines = t.trace_lines();
    const std::vector<std::string> tail{std::string("key ") + c.key, "# break", "wait_for_key 0",
                                        "key Shift", "exit 0"};
    // Must stop the test on failure: with fewer lines than the tail, the subtraction below would
    // give an iterator before the beginning.
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()),
              tail)
        << c.before;
    EXPECT_FALSE(pop_key(t->keyboard));
    EXPECT_TRUE(shows(t, c.break_row, c.break_column, "*Break*")) << c.before;
    EXPECT_TRUE(shows(t, c.break_row + 1, 1, "Hit any key to return to system")) << c.before;
    EXPECT_TRUE(cell_untouched(t, c.break_row + 2, 1)) << c.before;
  }
}

TEST(ReadIntegerLine, BreakDiscardsKeysQueuedBehindIt) {
  TestMachine t("key Shift\n");
  set_graphics_mode(*t);
  // These keys are queued before the call. 5, 6 and Enter must be thrown away at the break and not
  // satisfy the wait for a key, which is left to the scripted Shift.
  for (const Key& key : keys_of("4 Ctrl+C 5 6 Enter"))
    deliver_press(t->keyboard, KeyPress{true, key});
  const int status = t.run([](Machine& m) { read_integer_line(m); });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(pop_key(t->keyboard));
  EXPECT_EQ(count_lines(t, "# break"), 1);
}

namespace {

// Every key the editor tells apart, the break keys left out.
std::vector<Key> key_pool() {
  std::vector<Key> pool;
  for (int c = 1; c < 256; ++c) {
    // Code 3 is Ctrl+C. Code 13 stays in, so random sequences also accept lines.
    if (c != 3) pool.push_back(char_key(static_cast<std::uint8_t>(c)));
  }
  // Relies on up being the first and other the last of the consecutive SpecialKey values; an
  // enumerator outside that range would not be tried.
  for (int s = static_cast<int>(SpecialKey::up); s <= static_cast<int>(SpecialKey::other); ++s) {
    const auto special = static_cast<SpecialKey>(s);
    if (special != SpecialKey::ctrl_break) pool.push_back(special_key(special, 1));
  }
  return pool;
}

// Where cell k of a line that began at (row, column) stands, before scrolling.
struct LineModel {
  int start_row = 1;
  int start_column = 1;
  std::size_t furthest_cell = 0;  // the furthest cell the line has reached
  // The greatest length since the line began. Cells up to here have been painted and must show
  // blanks once the text is shorter.
  std::size_t longest = 0;

  // For a line begun at 24,30, cell 11 gives 24 + (29 + 11) / 40 = 25, one row below a window of
  // 24 rows.
  int virtual_row(std::size_t k) const {
    return start_row + (start_column - 1 + static_cast<int>(k)) / text_columns;
  }
  // Taken from the furthest cell and not the current index, because the window does not scroll
  // back when the cursor returns to the start. With at most 255 characters a line reaches 7 rows
  // past its first, (39 + 255) / 40, so its beginning stays on the screen.
  int scrolled() const { return std::max(0, virtual_row(furthest_cell) - window_rows); }
  int row(std::size_t k) const { return virtual_row(k) - scrolled(); }
  int column(std::size_t k) const {
    return (start_column - 1 + static_cast<int>(k)) % text_columns + 1;
  }
};

constexpr std::uint8_t hidden_sentinel = 0xA5;

void fill_hidden_bytes(Machine& m) {
  // The marks are nonzero so that clearing these bytes would also be noticed. Callers place them
  // after set_graphics_mode, so the mode change cannot disturb them.
  for (std::uint32_t i = visible_bytes; i < m.display.framebuffer.bytes.size(); ++i) {
    m.display.framebuffer.bytes[i] = hidden_sentinel;
  }
}

bool hidden_bytes_intact(const Machine& m) {
  for (std::uint32_t i = visible_bytes; i < m.display.framebuffer.bytes.size(); ++i) {
    if (m.display.framebuffer.bytes[i] != hidden_sentinel) return false;
  }
  return true;
}

// Row 25 lies below the scrolling window, so a line begun on rows 1 to 24 must neither draw there
// nor scroll anything into it.
bool row_25_blank(const TestMachine& t) {
  for (int column = 1; column <= text_columns; ++column) {
    if (!cell_untouched(t, 25, column)) return false;
  }
  return true;
}

}  // namespace

TEST(LineEditorRandom, LongKeySequencesKeepLineCursorAndScreenInStep) {
  const std::vector<Key> pool = key_pool();
  // The fixed seed makes a failure repeatable with the same standard library; the run and step in
  // the messages then locate it.
  std::mt19937 gen(20240605);
  bool reached_limit = false;
  for (int run = 0; run < 40; ++run) {
    TestMachine t;
    set_graphics_mode(*t);
    fill_hidden_bytes(*t);
    locate(*t, std::uniform_int_distribution(1, 24)(gen),
           std::uniform_int_distribution(1, 40)(gen));
    // Some runs type mostly characters, to reach the length limit.
    std::bernoulli_distribution printable(std::uniform_real_distribution(0.5, 0.97)(gen));
    std::uniform_int_distribution<std::size_t> any(0, pool.size() - 1);
    std::uniform_int_distribution<int> ascii(32, 126);

    LineEditor editor;
    LineModel model;
    auto begin = [&] {
      begin_line(*t, editor);
      // The position is read after begin_line, which may itself move to the next row when the
      // current one is full. Assigning a new model also resets the furthest cell and the longest
      // length.
      model = LineModel{t->console.row, t->console.column};
    };
    begin();
    for (int step = 0; step < 3000; ++step) {
      const Key key =
          printable(gen) ? char_key(static_cast<std::uint8_t>(ascii(gen))) : pool[any(gen)];
      const KeyOutcome outcome = apply_key(*t, editor, key);
      // Neither the pool nor the printable range 32 to 126 contains a break key.
      ASSERT_NE(outcome, KeyOutcome::broke);
      ASSERT_LE(editor.text.size(), max_line_length);
      ASSERT_LE(editor.index, editor.text.size());
      // Kept across runs and checked at the end, so the test fails if no sequence ever got as far
      // as the length limit.
      reached_limit = reached_limit || editor.text.size() == max_line_length;
      if (outcome == KeyOutcome::accepted) {
        // Every accepted line reads as a 16-bit value or one of the messages.
        const NumberReading r = read_number(editor.text);
        ASSERT_TRUE(r.status == NumberStatus::value || r.status == NumberStatus::invalid ||
                    r.status == NumberStatus::overflow || r.status == NumberStatus::type_mismatch);
        // An accepted line is finished, so the cursor checks below are skipped until the next key
        // acts on the new line.
        begin();
        continue;
      }
      // The furthest cell is the cursor's or that of the last character, size - 1. Using the size
      // itself would predict a scroll as soon as row 24 is full, though it comes only when the
      // cursor moves on. The test for empty text keeps the unsigned subtraction from wrapping
      // round.
      model.furthest_cell = std::max(
          {model.furthest_cell, editor.index, editor.text.size() - (editor.text.empty() ? 0 : 1)});
      model.longest = std::max(model.longest, editor.text.size());
      ASSERT_EQ(t->console.row, model.row(editor.index)) << "run " << run << " step " << step;
      ASSERT_EQ(t->console.column, model.column(editor.index)) << "run " << run << " step " << step;
      // Comparing the cells reads 64 pixels for each one, so it is done on every 50th step, while
      // the cursor is checked on each step that does not end a line.
      if (step % 50 == 0) {
        // Runs to the longest length and not the present one, so characters left behind by a
        // deletion are found.
        for (std::size_t k = 0; k < model.longest; ++k) {
          const auto want =
              k < editor.text.size() ? static_cast<std::uint8_t>(editor.text[k]) : ' ';
          ASSERT_TRUE(cell_is(t, model.row(k), model.column(k), want))
              << "run " << run << " cell " << k;
        }
      }
    }
    EXPECT_TRUE(hidden_bytes_intact(*t)) << "run " << run;
    EXPECT_TRUE(row_25_blank(t)) << "run " << run;
  }
  EXPECT_TRUE(reached_limit);
}

TEST(LineEditorRandom, ALineStartedOnRow25StaysOnTheScreen) {
  const std::vector<Key> pool = key_pool();
  std::mt19937 gen(25);
  for (int run = 0; run < 10; ++run) {
    TestMachine t;
    set_graphics_mode(*t);
    fill_hidden_bytes(*t);
    locate(*t, 25, std::uniform_int_distribution(1, 40)(gen));
    LineEditor editor;
    begin_line(*t, editor);
    std::uniform_int_distribution<std::size_t> any(0, pool.size() - 1);
    for (int step = 0; step < 2000; ++step) {
      if (apply_key(*t, editor, pool[any(gen)]) == KeyOutcome::accepted) begin_line(*t, editor);
      ASSERT_LE(editor.text.size(), max_line_length);
      // Here the cursor is held to the screen's bounds and not to exact cells. The line starts on
      // row 25, so the limit is text_rows, and row 25 is not required to stay blank.
      ASSERT_GE(t->console.row, 1);
      ASSERT_LE(t->console.row, text_rows);
      ASSERT_GE(t->console.column, 1);
      ASSERT_LE(t->console.column, text_columns);
    }
    EXPECT_TRUE(hidden_bytes_intact(*t));
  }
}

TEST(ReadIntegerLineRandom, EveryEnterGivesAValueOrAMessage) {
  // Key names as a script spells them, the break keys left out.
  std::vector<std::string> names{
      "Enter",     "Esc",      "Backspace", "Tab",       "Space",      "Left",      "Right",
      "Up",        "Down",     "Home",      "End",       "PgUp",       "PgDn",      "Ins",
      "Del",       "Shift",    "Ctrl",      "Alt",       "CapsLock",   "Ctrl+Left", "Ctrl+Right",
      "Ctrl+Home", "Ctrl+End", "Ctrl+PgUp", "Ctrl+PgDn", "Ctrl+Enter", "Shift+Tab", "Ctrl+2",
      "Ctrl+[",    "Ctrl+\\",  "Ctrl+]",    "Ctrl+6",    "Ctrl+-",     "F1",        "F12",
      "Shift+F3",  "Alt+F4",   "Alt+X"};
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (c != 'C') names.push_back(std::string("Ctrl+") + c);
  }
  const std::string digits = "0123456789+-.,&%!#EeDdHhOo ";
  std::mt19937 gen(7);
  for (int run = 0; run < 20; ++run) {
    std::string script;
    int enters = 0;
    for (int i = 0; i < 1500; ++i) {
      const int pick = std::uniform_int_distribution(0, 9)(gen);
      std::string name;
      // Six picks in ten type a character that can occur in a number, one is Enter, and three take
      // any name from the list, which holds Enter too.
      if (pick < 6) {
        const char c =
            digits[std::uniform_int_distribution<std::size_t>(0, digits.size() - 1)(gen)];
        // A script line names its key, so a blank has to be written as "Space".
        name = c == ' ' ? "Space" : std::string(1, c);
      } else if (pick < 7) {
        name = "Enter";
      } else {
        name = names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(gen)];
      }
      // Both names accept the line. Ctrl+Enter is in the list as well but does not end it, so it
      // is not counted.
      if (name == "Enter" || name == "Ctrl+M") ++enters;
      script += "key " + name + "\n";
    }
    // Ctrl+C ends the endless loop below, and Shift answers the wait that follows the break
    // message.
    script += "key Ctrl+C\nkey Shift\n";
    TestMachine t(script);
    set_graphics_mode(*t);
    fill_hidden_bytes(*t);
    locate(*t, std::uniform_int_distribution(1, 24)(gen), 1);
    int values = 0;
    const int status = t.run([&values](Machine& m) {
      for (;;) {
        read_integer_line(m);
        // Reached only when a call returns a value; a rejected line is asked again inside the same
        // call.
        ++values;
      }
    });
    EXPECT_EQ(status, 0) << "run " << run;
    int messages = 0;
    // Matching the beginning counts the plain message and the ones that carry an error number.
    for (const std::string& line : t.trace_lines())
      messages += line.starts_with("# redo_from_start");
    // An Enter must lead to exactly one value or one message, so a lost or doubled line upsets the
    // sum.
    EXPECT_EQ(values + messages, enters) << "run " << run;
    EXPECT_EQ(count_lines(t, "# break"), 1) << "run " << run;
    EXPECT_TRUE(hidden_bytes_intact(*t)) << "run " << run;
    EXPECT_TRUE(row_25_blank(t)) << "run " << run;
  }
}
