// The GIF stream around the images: names, the probe, the signature, the
// block loop, its messages and the colour table in force.

#include <gtest/gtest.h>

#include "gif_bytes.h"
#include "platform/console.h"

using namespace gif_bytes;
using testing_support::TestMachine;

namespace {

using StreamTest = PictureFolder;

// A screen with something on it, to see what a picture leaves alone.
void paint_pattern(TestMachine& t) {
  start_screen(t);
  // Every visible byte gets a value from 100 to 106, clear of the indexes 1 and 2 that the test
  // images draw. Since 320 % 7 is 5, the pattern shifts from one row to the next, so rows that
  // moved would show as well.
  for (std::uint32_t i = 0; i < platform::visible_bytes; ++i) {
    platform::poke_pixel(t->display.framebuffer, static_cast<std::uint16_t>(i),
                         static_cast<std::uint8_t>(100 + i % 7));
  }
}

// One pixel of index 1 at (5, 9). Text rows are eight pixels high, so y = 9 lies in row 2 and a
// message on row 1 does not cover the dot.
const Image red_dot = literal_image(5, 9, 1, 1, {1});

}  // namespace

// Each case runs on a fresh machine. In the case cut in the global table, flags 81 promise four
// entries, 12 bytes, but only two bytes follow, and the palette must stay as it was. After an
// unknown introducer, the image drawn before it must remain beside the message.
TEST_F(StreamTest, MessagesAndWhatTheyLeave) {
  const struct {
    const char* what;
    bool exists;
    // Not written when exists is false.
    Bytes content;
    const char* message;  // "" for none
    bool draws;           // the red dot at (5, 9)
  } cases[] = {
      {"no file", false, {}, "File Not Found", false},
      {"empty file", true, {}, "File Not Found", false},
      {"sixteen zeros first", true, Bytes(16, 0) + header4() + image_block(red_dot),
       "File Not Found", false},
      {"fifteen zeros and a byte", true, Bytes(15, 0) + Bytes{1}, "Not a GIF file.", false},
      {"lower-case signature", true, bytes("'gif89a' w1 w1 00 00 00 3b"), "Not a GIF file.", false},
      {"any version", true, bytes("'GIFxyz' w1 w1 80 00 00 000000 fc0000") + image_block(red_dot),
       "", true},
      {"header only", true, header4(), "", false},
      {"cut in the global table", true, bytes("'GIF89a' w1 w1 81 00 00 0000"), "", false},
      {"unknown introducer after an image", true, header4() + image_block(red_dot) + Bytes{1},
       "Unknown GIF extension type.", true},
      {"no trailer", true, header4() + image_block(red_dot), "", true},
      {"zero bytes between blocks", true,
       header4() + Bytes{0, 0, 0} + image_block(red_dot) + Bytes{0, 0} + trailer, "", true},
      {"every extension skipped unread", true,
       header4() + bytes("21 f9 04 01 00 00 01 00") + bytes("21 fe 03 'abc' 00") +
           bytes("21 ff 0b 'NETSCAPE2.0' 03 01 00 00 00") +
           bytes("21 01 0c w0 w0 w8 w8 08 08 01 00 02 'hi' 00") + bytes("21 99 00") +
           image_block(red_dot) + trailer,
       "", true},
      {"cut short in an extension", true, header4() + bytes("21 fe 10 'ab'"), "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away the file of the case before, so that exists = false holds wherever a case stands
    // in the list.
    std::filesystem::remove("pic.gif");
    if (c.exists) write_file("pic.gif", c.content);
    TestMachine t;
    paint_pattern(t);
    // Taken after paint_pattern, so that a difference found later can only come from show.
    const auto palette_before = palette_of(t);
    // The messages here are not fatal errors: the call comes back with -1, where a fatal error
    // gives status 1.
    EXPECT_EQ(show(t, "pic.gif"), -1);

    const std::string message = c.message;
    if (!message.empty()) {
      EXPECT_EQ(t.row_text(1).substr(0, message.size()), message);
    }
    // Each message, and only a message, is reported with the file's name.
    EXPECT_EQ(t.reports.str(), message.empty() ? "" : "voldram-replay: pic.gif: " + message + "\n");
    // The message is printed as a whole line from row 1, which leaves the cursor on row 2. Without
    // a message it must not have moved.
    EXPECT_EQ(t->console.row, message.empty() ? 1 : 2);
    EXPECT_EQ(t->console.column, 1);
    // Without the dot the pattern value here is 101: 9 * 320 + 5 is 2885, and 2885 % 7 is 1.
    EXPECT_EQ(t.pixel(5, 9), c.draws ? 1 : 100 + (9 * 320 + 5) % 7);
    if (!c.draws) {
      EXPECT_EQ(palette_of(t), palette_before);
    }
    // Text rows below the message keep the pattern.
    EXPECT_EQ(t.pixel(200, 150), 100 + (150 * 320 + 200) % 7);
    // The probe creates nothing.
    EXPECT_EQ(std::filesystem::exists("pic.gif"), c.exists);
  }
}

// show_picture writes the completed name back into the caller's string, so each case compares both
// the string and the pixel drawn.
TEST_F(StreamTest, NameWithoutFullStopGetsTheDefaultExtension) {
  write_file("title.GIF", header4() + image_block(red_dot));
  // The full stop in the directory's name counts too: dir.d/plain gets no extension and is opened
  // as it stands.
  std::filesystem::create_directory("dir.d");
  write_file("dir.d/plain", header4() + image_block(red_dot));

  const struct {
    const char* passed;
    const char* afterwards;
  } cases[] = {{"title", "title.GIF"}, {"dir.d/plain", "dir.d/plain"}, {"title.GIF", "title.GIF"}};
  for (const auto& c : cases) {
    TestMachine t;
    std::string name = c.passed;
    t.run([&](platform::Machine& m) { picture::show_picture(m, name, 0); });
    EXPECT_EQ(name, c.afterwards);
    EXPECT_EQ(t.pixel(5, 9), 1) << c.passed;
    // The trace names the picture as the caller passed it.
    EXPECT_EQ(t.trace_lines().front(), std::string("picture ") + c.passed);
  }
}

TEST_F(StreamTest, ExistingFileWithZeroStartStaysAsItWas) {
  // Sixteen zeros alone decide that the file counts as not found; the three bytes behind them do
  // not rescue it.
  const Bytes content = Bytes(16, 0) + Bytes{1, 2, 3};
  write_file("zero.gif", content);
  TestMachine t;
  start_screen(t);
  show(t, "zero.gif");
  EXPECT_EQ(t.row_text(1), "File Not Found");
  std::ifstream in("zero.gif", std::ios::binary);
  const Bytes after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, content);
}

// Expected components are a quarter of the file's bytes, rounded down, in the palette's range of 0
// to 63. Entry 15 of the global table has red 16 * 15 + 3 = 243, which gives 60, while rounding to
// nearest would give 61.
TEST_F(StreamTest, TheColourTableInForce) {
  const Bytes local2 = bytes("fcfcfc 040810");  // white, and 1, 2, 4
  const Bytes global16 = [] {
    Bytes table;
    for (int i = 0; i < 16; ++i)
      table = table + Bytes{static_cast<std::uint8_t>(16 * i + 3), 128, 255};
    return table;
  }();
  // 0x80 announces a local table of two entries, so local_table must hold exactly six bytes.
  Image with_local = literal_image(0, 0, 1, 1, {1}, 0x80);
  with_local.local_table = local2;
  const Image plain = literal_image(1, 0, 1, 1, {1});

  struct Entry {
    int index;
    int r, g, b;
  };
  const auto d = platform::default_palette.components;
  // Expects entry i to keep its default colour, which shows that the upload stopped before it or
  // never took place.
  auto def = [&](int i) { return Entry{i, d[3 * i], d[3 * i + 1], d[3 * i + 2]}; };
  const struct {
    const char* what;
    Bytes file;
    std::vector<Entry> expected;
  } cases[] = {
      {"a global table of 16: entries 0-15 written, the rest kept",
       bytes("'GIF89a' w2 w2 83 00 00") + global16 + image_block(plain),
       {{0, 0, 32, 63}, {15, 60, 32, 63}, def(16), def(255)}},
      {"no table at all: the palette untouched",
       bare_header() + image_block(plain),
       {def(0), def(1), def(15)}},
      {"a local table stays in force for later images",
       header4() + image_block(with_local) + image_block(plain),
       {{0, 63, 63, 63}, {1, 1, 2, 4}, def(2), def(3)}},
      {"before the first local table, images without one upload nothing",
       bare_header() + image_block(plain) + image_block(with_local),
       {{0, 63, 63, 63}, def(2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("pic.gif", c.file);
    TestMachine t;
    // No start_screen here: the first image brings in the graphics mode itself, and def relies on
    // the default palette being in force then.
    show(t, "pic.gif");
    const auto p = palette_of(t);
    for (const Entry& e : c.expected) {
      EXPECT_EQ(p[3 * e.index], e.r) << e.index;
      EXPECT_EQ(p[3 * e.index + 1], e.g) << e.index;
      EXPECT_EQ(p[3 * e.index + 2], e.b) << e.index;
    }
  }
}

TEST_F(StreamTest, FirstImageSwitchesToTheGraphicsModeOnce) {
  write_file("pic.gif",
             header4() + image_block(red_dot) + image_block(literal_image(6, 9, 1, 1, {2})));
  TestMachine t;
  EXPECT_FALSE(t->display.graphics_mode);
  show(t, "pic.gif");
  EXPECT_TRUE(t->display.graphics_mode);
  // The second image did not clear the first.
  EXPECT_EQ(t.pixel(5, 9), 1);
  EXPECT_EQ(t.pixel(6, 9), 2);

  // A picture that fails before its first image leaves the mode alone.
  write_file("bad.gif", bytes("'GIF89a' w1 w1 00 00 00 01"));
  // A second machine is needed, because the first is in graphics mode by now and could not show
  // that the mode was left alone.
  TestMachine u;
  show(u, "bad.gif");
  EXPECT_FALSE(u->display.graphics_mode);
}
