// LZW decoding and raster output: codes, the table, rows, passes, clipping,
// the end of the image data, and the frame delay.

#include <gtest/gtest.h>

#include <algorithm>

#include "gif_bytes.h"

using namespace gif_bytes;
using testing_support::TestMachine;

namespace {

using RasterTest = PictureFolder;

// Pixels not drawn keep this value, which no test's image writes.
constexpr int untouched = 200;

// The fill covers 65536 bytes, not only the visible ones, so a test can also tell whether an image
// wrote past the visible screen. It comes after start_screen so that the pattern is what the
// picture is drawn over.
void fill_screen(TestMachine& t, std::uint8_t value) {
  start_screen(t);
  for (std::uint32_t i = 0; i < 65536; ++i)
    platform::store_byte(t->display.framebuffer.bytes[i], value);
}

// Shows `file` over a screen of `untouched`; the exit status.
int show_file(TestMachine& t, const Bytes& file, float frame_delay = 0) {
  // The file is written before the machine opens it by the same relative name, so each call
  // replaces the pic.gif of the call before.
  write_file("pic.gif", file);
  fill_screen(t, untouched);
  return show(t, "pic.gif", frame_delay);
}

// The pixels of row y from x0, n of them.
std::vector<int> row(const TestMachine& t, int x0, int y, int n) {
  std::vector<int> out;
  for (int x = x0; x < x0 + n; ++x) out.push_back(t.pixel(x, y));
  return out;
}

// Matches a whole trace line, so "fatal_error 5" is not found inside a longer line.
bool has_line(const TestMachine& t, const std::string& line) {
  const auto lines = t.trace_lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// The images are 10 by 1, so a case's pixels all land in row 0, and the `untouched` that ends each
// expected list proves that drawing stopped there. In the first case 2 draws a pixel; 6 equals
// next_free and gives 2, 2; 1 draws a pixel and adds entry 7; 8 is then next_free and gives 1, 1.
TEST_F(RasterTest, CodesAndTheTable) {
  // With min_code_size 2: clear 4, end 5, first table code 6.
  const struct {
    const char* what;
    // Codes are listed as numbers; their bit width grows with the table. In the first case 8 no
    // longer fits in 3 bits, but by then next_free is 8 and codes are read with 4.
    std::vector<int> codes;
    std::vector<int> pixels;  // row 0 from column 0; `untouched` past the drawn ones
  } cases[] = {
      {"a code equal to next_free is old_code's string and its first pixel",
       {4, 2, 6, 1, 8, 5},
       {2, 2, 2, 1, 1, 1, untouched}},
      {"table strings", {4, 1, 1, 6, 7, 5}, {1, 1, 1, 1, 1, 1, untouched}},
      {"several clears in a row", {4, 4, 4, 2, 4, 4, 3, 5}, {2, 3, untouched}},
      {"a clear and then the end draws nothing", {4, 5}, {untouched}},
      {"the end code at once draws nothing", {5}, {untouched}},
      {"data not beginning with a clear: the first code adds an entry with prefix 0",
       {1, 6, 5},
       {1, 0, 1, untouched}},
      {"a first code after a clear that is a table code is a pixel", {4, 6, 5}, {6, untouched}},
      {"a code above next_free ends the image where it is", {4, 1, 7, 3, 5}, {1, untouched}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    // The status is -1 for the bad code too: it ends the picture early but is no fatal error,
    // which would give 1.
    EXPECT_EQ(show_file(t, header4() + image_block(coded_image(0, 0, 10, 1, c.codes)) + trailer),
              -1);
    EXPECT_EQ(row(t, 0, 0, static_cast<int>(c.pixels.size())), c.pixels);
    EXPECT_EQ(t->console.row, 1);  // no message
  }
}

TEST_F(RasterTest, FirstCodeAfterClearKeepsItsLowEightBits) {
  // min_code_size 9: code 300 after a clear is pixel 300 AND 255.
  TestMachine t;
  // With min_code_size 9 the clear code is 512 and the end code 513, so 300 is still a pixel value
  // and not a table code. The byte stored is 300 - 256 = 44.
  show_file(t, header4() + image_block(coded_image(0, 0, 4, 1, {512, 300, 513}, 9)));
  EXPECT_EQ(t.pixel(0, 0), 300 & 255);
}

// Decoder state outlives an image: only a clear code resets it. The first image leaves old_code
// and the first pixel at 3, and a decoder that zeroed them between images would draw 0, 0 here
// instead of 3, 3.
TEST_F(RasterTest, OldCodeAndFirstCharCarryIntoAnImageWithoutClear) {
  TestMachine t;
  const Image first = coded_image(0, 0, 1, 1, {4, 3, 5});
  const Image second = coded_image(0, 1, 2, 1, {6, 5});  // 6 = next_free: old string 3, then 3
  show_file(t, header4() + image_block(first) + image_block(second));
  EXPECT_EQ(row(t, 0, 1, 3), (std::vector<int>{3, 3, untouched}));
}

TEST_F(RasterTest, BadCodeStopsThePictureWithoutMessage) {
  TestMachine t;
  // After the clear, 1 adds nothing, 2 adds entry 6 and 3 adds entry 7, so next_free is 8 and
  // codes are 4 bits wide. 9 is the smallest code above next_free, which makes it bad.
  const Image bad = coded_image(0, 0, 4, 1, {4, 1, 2, 3, 9, 5});
  show_file(t,
            header4() + image_block(bad) + image_block(literal_image(0, 1, 1, 1, {3})) + trailer);
  EXPECT_EQ(row(t, 0, 0, 4), (std::vector<int>{1, 2, 3, untouched}));
  EXPECT_EQ(t.pixel(0, 1), untouched);  // the next image is not read
  EXPECT_EQ(t->console.row, 1);
}

// The first table code is 258 and the first pixel after the clear adds no entry, so the table is
// full after 1 + 3838 pixels. The remaining 1161 are read with the table full.
TEST_F(RasterTest, CodeReaderAcrossSubBlocks) {
  // 5000 literal pixels with min_code_size 8: codes of 9 to 12 bits, the
  // table full at 4096 and the codes staying 12 bits, in sub-blocks of
  // every awkward size.
  std::vector<int> pixels;
  // Adding the row number i / 50 shifts the pattern from row to row, and neighbours in a row
  // differ by 7, so a lost or repeated code shows up at once.
  for (int i = 0; i < 5000; ++i) pixels.push_back((i * 7 + i / 50) & 255);
  const Bytes data = literal_codes(8, pixels);
  // With size 1 no code fits in a sub-block, and each is put together from two or three of them.
  // 255 is the largest size a sub-block's length byte can give.
  for (const std::size_t size : {1, 2, 3, 7, 8, 9, 64, 200, 254, 255}) {
    SCOPED_TRACE(size);
    Image image;
    image.width = 50;
    image.height = 100;
    image.min_code_size = 8;
    image.data = sub_blocks(data, size);
    TestMachine t;
    show_file(t, header4() + image_block(image) + trailer);
    for (int i = 0; i < 5000; i += 1) {
      // An assertion that stops the test at the first wrong pixel, since one misread code would
      // spoil the pixels after it as well.
      ASSERT_EQ(t.pixel(i % 50, i / 50), pixels[i]) << i;
    }
  }
}

TEST_F(RasterTest, FileGoesOnJustBehindTheSubBlockWithTheEndCode) {
  // The dot's codes and two bytes more in one sub-block; what follows that
  // sub-block is read as introducers.
  Bytes codes = literal_codes(2, {1});
  codes.push_back(0x01);
  codes.push_back(0x3B);
  // The head is built by hand, with no empty sub-block after the data, so that each case chooses
  // the byte that follows. That byte could be read as a sub-block size or as an introducer, and
  // the cases require the second reading.
  const Bytes head = header4() + bytes("2c w0 w0 w1 w1 00 02") + sub_blocks(codes, 255, false);
  const Image next = literal_image(1, 0, 1, 1, {2});
  const struct {
    const char* what;
    Bytes after;
    const char* message;
    int next_pixel;
  } cases[] = {
      {"the empty sub-block, skipped as a 0", Bytes{0} + image_block(next), "", 2},
      {"a sub-block of size 44 is an image", image_block(next), "", 2},
      {"of size 59, the trailer", trailer + image_block(next), "", untouched},
      {"of size 33, an extension", bytes("21 fe 01 'x' 00") + image_block(next), "", 2},
      {"of size 1, an unknown block", bytes("01 ff") + image_block(next),
       "Unknown GIF extension type.", untouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    show_file(t, head + c.after);
    // An empty message means that none is expected. Only then are the pixels checked, because
    // printed text overwrites the dot at the origin.
    if (*c.message != '\0') {
      // The message covers the dot.
      EXPECT_TRUE(t.row_text(1).starts_with(c.message)) << t.row_text(1);
    } else {
      EXPECT_EQ(t->console.row, 1);
      EXPECT_EQ(t.pixel(0, 0), 1);
      EXPECT_EQ(t.pixel(1, 0), c.next_pixel);
    }
  }
}

TEST_F(RasterTest, InterlacePasses) {
  // Each data row holds its own number; the screen rows show where it went.
  const struct {
    int top;
    int height;
    int data_rows;
    // Rows are absolute screen rows, with top already added. An empty list asks the loop below to
    // work them out from the four passes.
    std::vector<int> screen_rows;  // of data rows 0, 1, 2, ...
  } cases[] = {
      {50, 100, 100, {}},
      {0, 3, 3, {0, 2, 1}},
      {0, 2, 2, {0, 1}},
      {0, 1, 1, {0}},
      {10, 4, 6, {10, 12, 11, 13, 15, 17}},  // after the fourth pass, on by 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    std::vector<int> rows = c.screen_rows;
    if (rows.empty()) {
      for (int start : {0, 4, 2, 1}) {
        // The passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2. A pass whose start is
        // not below the height adds no row: height 3 skips the pass from row 4 and gives 0, 2, 1.
        const int step = start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2;
        for (int r = start; r < c.height; r += step) rows.push_back(c.top + r);
      }
    }
    std::vector<int> pixels;
    for (int r = 0; r < c.data_rows; ++r) pixels.insert(pixels.end(), {r, r});
    TestMachine t;
    // Flag 0x40 marks the image as interlaced. min_code_size 8 leaves room for row numbers up to
    // 99 as pixel values.
    show_file(t, header4() + image_block(literal_image(3, c.top, 2, c.height, pixels, 0x40, 8)));
    for (int r = 0; r < c.data_rows; ++r) {
      EXPECT_EQ(row(t, 3, rows[r], 2), (std::vector<int>{r, r})) << "data row " << r;
    }
    // The image covers columns 3 and 4, so column 5 is the first one to its right.
    EXPECT_EQ(t.pixel(5, rows[0]), untouched);
  }
}

TEST_F(RasterTest, InterlacedRowsOfTheWorkedExample) {
  TestMachine t;
  std::vector<int> pixels;
  for (int r = 0; r < 100; ++r) pixels.push_back(r);
  show_file(t, header4() + image_block(literal_image(0, 50, 1, 100, pixels, 0x40, 8)));
  std::vector<int> order;
  for (int y = 50; y < 150; ++y) order.push_back(t.pixel(0, y));
  // Screen rows 50, 58, ..., 146 hold data rows 0 to 12, rows 54, ..., 142
  // the next 12, rows 52, 56, ..., 148 the next 25, odd rows the last 50.
  EXPECT_EQ(t.pixel(0, 50), 0);
  // The last row of each pass is checked as well as the first. For the first pass it is 50 + 12 *
  // 8 = 146, and for the third 50 + 2 + 24 * 4 = 148, which holds data row 25 + 24 = 49.
  EXPECT_EQ(t.pixel(0, 146), 12);
  EXPECT_EQ(t.pixel(0, 54), 13);
  EXPECT_EQ(t.pixel(0, 142), 24);
  EXPECT_EQ(t.pixel(0, 52), 25);
  EXPECT_EQ(t.pixel(0, 148), 49);
  EXPECT_EQ(t.pixel(0, 51), 50);
  EXPECT_EQ(t.pixel(0, 149), 99);
  EXPECT_EQ(t.pixel(0, 150), untouched);
}

TEST_F(RasterTest, ClippingAtTheScreensEdgesOnly) {
  std::vector<int> two_rows_of_40;
  // The first row is all 1 and the second all 2, so a pixel that strays into the wrong row can be
  // told from one that belongs there.
  for (int i = 0; i < 80; ++i) two_rows_of_40.push_back(1 + (i / 40));
  {
    SCOPED_TRACE("left 300, width 40");
    TestMachine t;
    show_file(t, header4() + image_block(literal_image(300, 10, 40, 2, two_rows_of_40)));
    EXPECT_EQ(row(t, 298, 10, 3), (std::vector<int>{untouched, untouched, 1}));
    EXPECT_EQ(t.pixel(319, 10), 1);
    EXPECT_EQ(t.pixel(300, 11), 2);
    EXPECT_EQ(t.pixel(319, 11), 2);
    // Columns 320 to 339 are not the next row's start.
    EXPECT_EQ(row(t, 0, 11, 20), std::vector<int>(20, untouched));
    // Row 12 would take the 20 surplus pixels of the second data row, as row 11 would those of the
    // first.
    EXPECT_EQ(row(t, 0, 12, 20), std::vector<int>(20, untouched));
  }
  {
    SCOPED_TRACE("past the bottom: rows 195 to 199, nothing in the hidden bytes");
    TestMachine t;
    std::vector<int> pixels(4 * 10, 3);
    show_file(t, header4() + image_block(literal_image(100, 195, 4, 10, pixels)));
    for (int y = 195; y < 200; ++y) EXPECT_EQ(t.pixel(103, y), 3);
    // Image rows 200 to 204 lie below the screen. Without clipping they would be stored in the
    // bytes behind the visible ones.
    for (std::uint32_t i = platform::visible_bytes; i < 65536; ++i) {
      ASSERT_EQ(t->display.framebuffer.bytes[i], untouched) << i;
    }
  }
  {
    SCOPED_TRACE("data beyond the last row goes on below");
    TestMachine t;
    // Seven pixels for a 2 by 2 image: the end code, not the height, ends the drawing, so the last
    // three go to rows 12 and 13.
    show_file(t, header4() + image_block(literal_image(10, 10, 2, 2, {1, 1, 2, 2, 3, 3, 1})));
    EXPECT_EQ(row(t, 10, 12, 3), (std::vector<int>{3, 3, untouched}));
    EXPECT_EQ(row(t, 10, 13, 2), (std::vector<int>{1, untouched}));
  }
  {
    SCOPED_TRACE("wholly off the screen");
    TestMachine t;
    // Column 320 and row 200 are the first ones off the screen, so an off-by-one in either
    // comparison would let a pixel through.
    show_file(t, header4() + image_block(literal_image(320, 0, 2, 2, {1, 1, 1, 1})) +
                     image_block(literal_image(0, 200, 2, 2, {1, 1, 1, 1})));
    EXPECT_EQ(screen_pixels(t), std::vector<std::uint8_t>(platform::visible_bytes, untouched));
  }
}

TEST_F(RasterTest, LargeImageAtTheOriginShowsItsTopLeftAndIsReadToItsEnd) {
  std::vector<int> pixels;
  for (int y = 0; y < 480; ++y) {
    // The value changes with both x and y, so columns 320 to 639 running on into the next screen
    // row would show.
    for (int x = 0; x < 640; ++x) pixels.push_back((x ^ y) & 3);
  }
  TestMachine t;
  show_file(t, header4() + image_block(literal_image(0, 0, 640, 480, pixels)) +
                   image_block(literal_image(319, 199, 1, 1, {0})));
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (x == 319 && y == 199) continue;
      ASSERT_EQ(t.pixel(x, y), (x ^ y) & 3) << x << "," << y;
    }
  }
  EXPECT_EQ(t.pixel(319, 199), 0);  // the image behind it was reached
}

TEST_F(RasterTest, DataEndingBeforeTheEndCodeIsAFatalError) {
  // The codes hold a clear and three pixels but no end code, so the decoder has to ask for more
  // data and finds either the end of the file or an empty sub-block.
  const Bytes no_end = pack_codes(2, {4, 1, 2, 3});
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"the file ends in the image data", header4() + bytes("2c w0 w0 w4 w1 00 02") +
                                              Bytes{static_cast<std::uint8_t>(no_end.size())} +
                                              no_end},
      {"an empty sub-block before the end code",
       header4() + bytes("2c w0 w0 w4 w1 00 02") + sub_blocks(no_end)},
      {"the file ends in the image descriptor", header4() + bytes("2c w0 w0")},
      {"the file ends in a local table", header4() + bytes("2c w0 w0 w1 w1 81 fcfcfc fc")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t("key Enter\n");
    // The error must show in three places: the exit status, the trace and the report.
    EXPECT_EQ(show_file(t, c.file), 1);
    EXPECT_TRUE(has_line(t, "fatal_error 5"));
    EXPECT_EQ(t.reports.str(), "voldram-replay: pic.gif: Illegal function call (error 5)\n");
  }
}

TEST_F(RasterTest, LocalTableCutShortEndsInBlackBeforeTheFatalError) {
  TestMachine t("key Enter\n");
  // Flags 0x81 announce a local table of 4 entries, 12 bytes, but only 4 bytes follow. Each 0xfc
  // is 252 and becomes 252 / 4 = 63, so the first entry and the red of the second are set and the
  // bytes after them read as 0.
  EXPECT_EQ(show_file(t, header4() + bytes("2c w0 w0 w1 w1 81 fcfcfc fc")), 1);
  const auto p = palette_of(t);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3], p[4], p[5]}),
            (std::vector<int>{63, 63, 63, 63, 0, 0}));
}

TEST_F(RasterTest, FrameDelay) {
  const Image at_origin = literal_image(0, 0, 1, 1, {1});
  const Image elsewhere = literal_image(1, 0, 1, 1, {2});
  // The codes start with pixel 3 instead of a clear. The pause hangs on the clear code, so this
  // image does not wait although it lies at the origin.
  const Image no_clear = coded_image(0, 0, 1, 1, {3, 5});
  const struct {
    const char* what;
    Bytes file;
    float delay;
    const char* start_time;
    // Both bounds are inclusive, and equal ones demand an exact tick count. The midnight case
    // starts half a second before the clock falls back to zero, so a wait that merely compared
    // times of day would not end.
    std::uint64_t min_ticks;
    std::uint64_t max_ticks;
  } cases[] = {
      {"the first image at the origin does not pause", header4() + image_block(at_origin), 1.0F,
       "12:00:00.00", 0, 0},
      {"a second image at the origin pauses a second",
       header4() + image_block(at_origin) + image_block(at_origin), 1.0F, "12:00:00.00", 18, 20},
      {"with delay 0, up to a tick", header4() + image_block(at_origin) + image_block(at_origin),
       0.0F, "12:00:00.00", 1, 1},
      {"images elsewhere never pause",
       header4() + image_block(elsewhere) + image_block(elsewhere) + image_block(at_origin), 1.0F,
       "12:00:00.00", 0, 0},
      {"an image without a clear code has no check",
       header4() + image_block(at_origin) + image_block(no_clear), 1.0F, "12:00:00.00", 0, 0},
      {"a pause across midnight ends", header4() + image_block(at_origin) + image_block(at_origin),
       1.0F, "23:59:59.50", 18, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t("", c.start_time);
    write_file("pic.gif", c.file);
    start_screen(t);
    EXPECT_EQ(show(t, "pic.gif", c.delay), -1);
    EXPECT_GE(t.host->ticks(), c.min_ticks);
    EXPECT_LE(t.host->ticks(), c.max_ticks);
  }
}

TEST_F(RasterTest, CasesTheFormatLeavesOpen) {
  // Placed in row 5, clear of the rows the cases check, to show whether the file is still read
  // after the odd image.
  const Image next = literal_image(0, 5, 1, 1, {3});
  // In an image 65535 wide these pixels all belong to the first row: 320 are drawn and the other
  // 80 are clipped, leaving row 1 untouched.
  std::vector<int> four_hundred(400, 2);
  const struct {
    const char* what;
    Bytes file;
    std::vector<std::pair<int, int>> drawn;      // pixels that hold a colour
    // These points sit where a wrong reading would draw. Left 65000 taken as signed is -536, and
    // 600 pixels from there would reach columns 0 to 63; top 65535 taken as -1 would put the
    // second data row in row 0.
    std::vector<std::pair<int, int>> not_drawn;  // pixels left untouched
    // False for the bad codes, which end the whole picture. In the looping case entry 6 gets
    // prefix 7 and entry 7 then gets prefix 6, so following code 7 never reaches a pixel value.
    bool next_image_drawn;
  } cases[] = {
      {"min_code_size 12 is a bad code: nothing drawn, the picture ends",
       header4() + bytes("2c w0 w0 w1 w1 00 0c 02 ffff 00") + image_block(next),
       {},
       {{0, 0}},
       false},
      {"a chain that loops is a bad code",
       header4() + image_block(coded_image(0, 0, 8, 1, {4, 7, 6, 6, 7, 5})) + image_block(next),
       {{0, 0}},
       {},
       false},
      {"width 0: nothing drawn, the data read to its end",
       header4() + image_block(literal_image(0, 0, 0, 1, {1, 1, 1})) + image_block(next),
       {},
       {{0, 0}, {1, 0}, {0, 1}},
       true},
      {"height 0: the data goes on below the top",
       header4() + image_block(literal_image(0, 0, 2, 0, {1, 1, 1, 1})) + image_block(next),
       {{0, 0}, {1, 1}},
       {{2, 0}, {0, 2}},
       true},
      {"left 65000 lies right of the screen, not left of it",
       header4() + image_block(literal_image(65000, 0, 1000, 1, std::vector<int>(600, 1))) +
           image_block(next),
       {},
       {{0, 0}, {63, 0}},
       true},
      {"top 65535 lies below the screen",
       header4() + image_block(literal_image(0, 65535, 2, 2, {1, 1, 1, 1})) + image_block(next),
       {},
       {{0, 0}},
       true},
      {"width 65535: one long first row",
       header4() + image_block(literal_image(0, 0, 65535, 1, four_hundred)) + image_block(next),
       {{0, 0}, {319, 0}},
       {{0, 1}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    EXPECT_EQ(show_file(t, c.file), -1);
    // Checks only that something was drawn there, not which colour.
    for (const auto& [x, y] : c.drawn) EXPECT_NE(t.pixel(x, y), untouched) << x << "," << y;
    for (const auto& [x, y] : c.not_drawn) EXPECT_EQ(t.pixel(x, y), untouched) << x << "," << y;
    EXPECT_EQ(t.pixel(0, 5), c.next_image_drawn ? 3 : untouched);
    EXPECT_EQ(t->console.row, 1);  // no message
  }
}
