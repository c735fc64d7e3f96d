#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/text_font.h"

namespace hosts::sdl {
namespace {

std::string shown(std::string_view utf8) { return utf8_text(shown_text(utf8)); }

bool unifont() { return text_font_height() == 16; }

// What the font lacks is said, never dropped or made '?': a character as its
// code, a byte that starts no UTF-8 character as itself in hexadecimal.
TEST(TextFont, ShownTextSaysWhatTheFontLacks) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } always[] = {
      {"plain (F9) ~", "plain (F9) ~"},
      {"\xe4\xb8\xad", "U+4E2D"},
      {"a\xf0\x9f\x98\x80z", "aU+1F600z"},
      {"tab\there", "tab here"},
      {"two\nlines", "two\nlines"},
      {"\x01\x7f", "U+0001U+007F"},
      {"\xff", "\\xFF"},
      {"cut \xd0", "cut \\xD0"},                     // a sequence cut short
      {"\xd0z", "\\xD0z"},                           // a lead byte without its follower
      {"\xc0\xaf", "\\xC0\\xAF"},                    // an overlong '/'
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe4\xb8", "\\xE4\\xB8"},
  };
  for (const auto& c : always) EXPECT_EQ(shown(c.text), c.shown) << c.text;
  if (!unifont()) {
    EXPECT_EQ(shown("\xd0\x90"), "U+0410");
    GTEST_SKIP() << "built without GNU Unifont: ASCII alone";
  }
  // A player's name and folders in the scripts the font holds, as they are.
  for (const std::string_view text :
       {"C:\\users\\\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0\\Pictures", "\xc5\x81\xc3\xb3\x64\xc5\xba",
        "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1",
        "caf\xc3\xa9 \xc2\xa3 \xe2\x82\xac \xe2\x80\x94", "\xd2\x91\xd1\x97 \xd3\x98",
        "\xe2\x84\x96 \xc3\xbf"}) {
    EXPECT_EQ(shown(text), text);
  }
  EXPECT_EQ(shown("\xc2\xad"), "U+00AD");  // Unifont's box for a soft hyphen is no letter
}

// The blocks a player's words are written in are whole: Latin with its
// supplement and Extended-A, Greek and Cyrillic (their unassigned codes aside).
TEST(TextFont, CoversLatinGreekCyrillic) {
  if (!unifont()) GTEST_SKIP() << "built without GNU Unifont: ASCII alone";
  const struct {
    char32_t from, to;
  } blocks[] = {{0x20, 0x7E},   {0xA0, 0xAC},   {0xAE, 0x17F},  {0x384, 0x38A},
                {0x38E, 0x3A1}, {0x3A3, 0x3CE}, {0x400, 0x482}, {0x48A, 0x4FF}};
  for (const auto& b : blocks) {
    for (char32_t c = b.from; c <= b.to; ++c) {
      EXPECT_NE(find_text_glyph(c), nullptr) << std::hex << static_cast<unsigned>(c);
    }
  }
  const std::span<const FontGlyph> glyphs = text_font_glyphs();
  for (std::size_t i = 1; i < glyphs.size(); ++i) ASSERT_LT(glyphs[i - 1].code, glyphs[i].code);
  EXPECT_EQ(find_text_glyph(0x4E2D), nullptr);
}

TEST(TextFont, LinesBreakBetweenWords) {
  const struct {
    std::u32string_view text;
    int columns;
    std::vector<std::u32string> lines;
  } cases[] = {
      {U"one two three", 7, {U"one two", U"three"}},
      {U"one two three", 3, {U"one", U"two", U"thr", U"ee"}},
      {U"aaaaaaaaaa", 4, {U"aaaa", U"aaaa", U"aa"}},
      {U"a\n\nb  c", 10, {U"a", U"", U"b  c"}},
      {U"word   next", 5, {U"word", U"next"}},
      {U"", 5, {U""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(broken_text(c.text, c.columns), c.lines) << utf8_text(c.text) << " " << c.columns;
  }
}

}  // namespace
}  // namespace hosts::sdl
