/*
 * Checks the text console on the graphics screen: where printed items land, when a row wraps or
 * the window scrolls, and whether the stored text cells agree with the pixels. The cases print on
 * a TestMachine, then compare the cursor in the console state with row_text, which reads the
 * letters back from the framebuffer. Rows and columns count from 1, and column 41 means a full row
 * whose new line is still pending. Calls expected to fail go through run, which gives the ending
 * status, or -1 when the call came back.
 */
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/machine.h"
#include "test_machine.h"

using namespace platform;
using testing_support::TestMachine;

namespace {

struct Cursor {
  int row;
  int column;
};

Cursor cursor(TestMachine& t) { return {t->console.row, t->console.column}; }

void start(TestMachine& t) { set_graphics_mode(*t); }

}  // namespace

// The text leaves out the trailing blank, so only the cursor shows it: " 2000" has 5 characters,
// the blank makes 6, and the cursor stands in column 7, which is 5 + 2. The value -32768 has no
// positive counterpart in 16 bits, so its digits cannot come from a plain 16-bit negation.
TEST(PrintInteger, FormatsWithSignPlaceAndTrailingBlank) {
  const struct {
    std::int16_t value;
    const char* text;
  } cases[] = {
      {2000, " 2000"}, {-100, "-100"}, {0, " 0"}, {32767, " 32767"}, {-32768, "-32768"},
  };
  for (const auto& c : cases) {
    TestMachine t;
    start(t);
    print_integer(*t, c.value);
    EXPECT_EQ(t.row_text(1), c.text) << c.value;
    // The trailing blank is part of the item.
    EXPECT_EQ(cursor(t).column, static_cast<int>(std::string(c.text).size()) + 2) << c.value;
  }
}

TEST(LineFit, ItemThatWouldRunPastColumn40StartsANewLine) {
  TestMachine t;
  start(t);
  // Ten characters from column 36 would end in column 45, so the whole item moves to row 6.
  locate(*t, 5, 36);
  print_string(*t, "Tank Hp = ");
  EXPECT_EQ(cursor(t).row, 6);
  EXPECT_EQ(t.row_text(6), "Tank Hp =");

  // From column 31 the same ten characters end exactly in column 40. The item stays, and the
  // cursor waits in column 41 without a new line.
  locate(*t, 8, 31);
  print_string(*t, "Tank Hp = ");
  EXPECT_EQ(cursor(t).row, 8);
  EXPECT_EQ(cursor(t).column, 41);
}

TEST(LineFit, FullRowAndNewLineMakeOneNewLine) {
  const std::string forty(40, 'x');
  TestMachine t;
  start(t);
  print_string(*t, forty);
  EXPECT_EQ(cursor(t).row, 1);
  EXPECT_EQ(cursor(t).column, 41);
  // The pending new line and the one from print_line must merge, or a full row would be followed
  // by an empty one.
  print_line(*t, "");
  EXPECT_EQ(cursor(t).row, 2);
  EXPECT_EQ(cursor(t).column, 1);

  TestMachine u;
  start(u);
  print_string(*u, forty);
  print_string(*u, "y");
  EXPECT_EQ(u.row_text(2), "y");
  EXPECT_EQ(cursor(u).column, 2);
}

TEST(LineFit, LongItemWrapsCharacterByCharacter) {
  TestMachine t;
  start(t);
  // Only 36 places are left here, too few for 45 characters, and no empty row would hold them
  // either.
  locate(*t, 3, 5);
  print_string(*t, std::string(45, 'a'));
  // A new line first, then 40 on row 4 and 5 on row 5.
  EXPECT_EQ(t.row_text(4), std::string(40, 'a'));
  EXPECT_EQ(t.row_text(5), std::string(5, 'a'));
}

TEST(Scroll, WindowMovesUpAndRow25Stays) {
  TestMachine t;
  start(t);
  locate(*t, 2, 1);
  print_string(*t, "second");
  locate(*t, 25, 1);
  print_string(*t, "bottom");
  poke_pixel(t->display.framebuffer, 100 * 320 + 3, 7);  // a picture pixel in the window

  // Row 24 is the last of the scrolling window, so the new line moves rows 2 to 24 up by one text
  // row. That is eight pixels, which takes the picture pixel from y = 100 to 92.
  locate(*t, 24, 1);
  print_string(*t, "last");
  new_line(*t);
  EXPECT_EQ(t.row_text(1), "second");
  EXPECT_EQ(t.row_text(23), "last");
  EXPECT_EQ(t.row_text(24), "");
  EXPECT_EQ(t.row_text(25), "bottom");
  EXPECT_EQ(t.pixel(3, 92), 7);
  EXPECT_EQ(cursor(t).row, 24);

  // A new line on row 25 scrolls too and lands on row 24.
  locate(*t, 25, 10);
  new_line(*t);
  EXPECT_EQ(t.row_text(22), "last");
  EXPECT_EQ(cursor(t).row, 24);
  EXPECT_EQ(cursor(t).column, 1);
  EXPECT_EQ(t.row_text(25), "bottom");
}

TEST(Locate, OutOfRangeEndsWithIllegalFunctionCall) {
  // One step beyond each limit. Column 41 is a place printing can leave the cursor in, but locate
  // does not accept it.
  const std::pair<int, int> bad[] = {{26, 1}, {0, 1}, {1, 0}, {1, 41}};
  for (const auto& [row, column] : bad) {
    TestMachine t("key Enter");
    start(t);
    const int status = t.run([&](Machine& m) { locate(m, row, column); });
    EXPECT_EQ(status, 1);
    const auto lines = t.trace_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "fatal_error 5") << row << "," << column;
  }
  TestMachine ok;
  start(ok);
  EXPECT_EQ(ok.run([](Machine& m) { locate(m, 25, 1); }), -1);
}

TEST(GraphicsMode, FirstSwitchClearsAndSecondChangesNothing) {
  TestMachine t;
  // The offset comes to 4464, inside the visible part, and is set before the first switch so that
  // the clearing can be seen.
  t->display.framebuffer.bytes[70000 % 65536] = 9;
  set_graphics_mode(*t);
  EXPECT_EQ(t->display.framebuffer.bytes[70000 % 65536], 0);
  EXPECT_EQ(t->display.palette.components, default_palette.components);
  // Changes cursor, pixel and palette, the three things a second switch would reset if it cleared
  // again. Component 3 is the red of entry 1.
  locate(*t, 5, 5);
  poke_pixel(t->display.framebuffer, 10, 3);
  palette_set_write_index(*t, 1);
  palette_write_component(*t, 5);
  set_graphics_mode(*t);
  EXPECT_EQ(t.pixel(10, 0), 3);
  EXPECT_EQ(t->display.palette.components[3], 5);
  EXPECT_EQ(cursor(t).row, 5);
}

TEST(Pixels, OffsetsPastTheScreenAreKeptOutOfSight) {
  TestMachine t;
  start(t);
  poke_pixel(t->display.framebuffer, 64000, 7);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(t.pixel(x, y), 0);
  // 63999 is 199 * 320 + 319, the last visible pixel, so the limit is tested from both sides.
  poke_pixel(t->display.framebuffer, 63999, 7);
  EXPECT_EQ(t.pixel(319, 199), 7);
}

TEST(ClearScreen, ClearsRow25AndHomesTheCursor) {
  TestMachine t;
  start(t);
  locate(*t, 25, 3);
  print_string(*t, "x");
  clear_screen(*t);
  EXPECT_EQ(t.row_text(25), "");
  EXPECT_EQ(cursor(t).row, 1);
  EXPECT_EQ(cursor(t).column, 1);
}

TEST(InputCursor, ShowThenHideRestoresEveryPixel) {
  TestMachine t;
  start(t);
  // Neighbouring pixels differ, so hiding the cursor has to bring back the saved picture and not
  // one flat colour.
  for (int i = 0; i < 64000; ++i)
    poke_pixel(t->display.framebuffer, static_cast<std::uint16_t>(i),
               static_cast<std::uint8_t>(i * 7));
  print_string(*t, "A");
  const auto before = t->display.framebuffer.bytes;
  for (const CursorShape shape : {CursorShape::normal, CursorShape::insert}) {
    show_input_cursor(*t, shape);
    EXPECT_NE(t->display.framebuffer.bytes, before);
    // The insert shape leaves the upper half of the cell alone.
    if (shape == CursorShape::insert) {
      EXPECT_EQ(t.pixel(8, 3), before[3 * 320 + 8]);
    }
    // The cursor is drawn by exclusive or with 15 in the cell of column 2, after the "A", which
    // begins at x = 8.
    EXPECT_EQ(t.pixel(8, 7), before[7 * 320 + 8] ^ 15);
    hide_input_cursor(*t);
    EXPECT_EQ(t->display.framebuffer.bytes, before);
  }
}

TEST(InputCursor, FullRowShowsItInColumn40) {
  TestMachine t;
  start(t);
  // Leaves the cursor in column 41, which has no cell; it is shown over column 40, from x = 312.
  print_string(*t, std::string(40, ' '));
  show_input_cursor(*t, CursorShape::normal);
  EXPECT_EQ(t.pixel(39 * 8, 0), 15);
}

// The text cells must say what the screen shows: after every step, each row
// read back through the font equals the row of cells.
TEST(TextCells, FollowPrintingWrappingScrollingAndClearing) {
  TestMachine t;
  start(t);
  const auto same_as_screen = [&](const char* step) {
    for (int row = 1; row <= text_rows; ++row) {
      EXPECT_EQ(std::string(cell_row(t->console, row)), t.row_text(row)) << step << ", row " << row;
    }
  };
  print_line(*t, "Tank Hp = ");
  print_integer(*t, -32768);
  same_as_screen("printed");
  locate(*t, 25, 39);
  print_string(*t, "xyz");  // wraps from row 25 into the window, which scrolls
  same_as_screen("wrapped on row 25");
  for (int i = 0; i < 30; ++i)
    print_line(*t, std::string(static_cast<std::size_t>(i % 7), 'a' + i % 26));
  same_as_screen("scrolled");
  put_char(*t, 1);  // no letter: said as '?'
  cursor_back(*t);
  put_char(*t, '7');
  same_as_screen("overwritten");
  show_input_cursor(*t, CursorShape::normal);
  EXPECT_EQ(std::string(cell_row(t->console, t->console.row)).back(), '7')
      << "the cursor is not text";
  hide_input_cursor(*t);
  // paintings must grow when the screen is cleared, so a reader can notice a change from the count
  // alone.
  const auto before = t->console.paintings;
  clear_screen(*t);
  same_as_screen("cleared");
  EXPECT_GT(t->console.paintings, before);
  print_string(*t, "over");
  // A picture covers the text, so the cells are emptied and the picture's name is kept in their
  // place.
  picture_painted(*t, "map1.gif");
  EXPECT_EQ(cell_row(t->console, 1), "");
  EXPECT_EQ(t->console.picture, "map1.gif");
}
