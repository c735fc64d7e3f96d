// The loader, with its fast paths, against the literal decoder (one read,
// one pixel at a time, as the format's rules go) on many random files: real encodings, random code
// streams (malformed chains, loops, bad codes, data cut short) and random bytes, placed on, across
// and beyond the screen's edges. Both run on machines of the scripted host; the whole byte store,
// the palette, the console, the clock and the trace must come out alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "gif_bytes.h"
#include "literal_decoder.h"
#include "previous_loader.h"

using namespace gif_bytes;
using literal_decoder::ref_show_picture;
using testing_support::TestMachine;

namespace {

using platform::Machine;

struct Gen {
  std::mt19937 rng;
  int upto(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool chance(int percent) { return upto(100) < percent; }
  Bytes random_bytes(std::size_t n) {
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(upto(256));
    return out;
  }
};

// GIF's LZW encoder: a clear code, the codes of the longest known strings,
// the end code. When the table is full it clears, or with `keep_full` goes
// on with the full table.
std::vector<int> lzw_encode(const std::vector<int>& pixels, int min_code_size, bool keep_full) {
  const int clear = 1 << min_code_size;
  std::vector<int> codes{clear};
  std::map<std::pair<int, int>, int> table;
  int next = clear + 2;
  if (!pixels.empty()) {
    int cur = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
      const int p = pixels[i];
      const auto found = table.find({cur, p});
      if (found != table.end()) {
        cur = found->second;
        continue;
      }
      codes.push_back(cur);
      if (next < 4096) {
        table[{cur, p}] = next++;
      } else if (!keep_full) {
        codes.push_back(clear);
        table.clear();
        next = clear + 2;
      }
      cur = p;
    }
    codes.push_back(cur);
  }
  codes.push_back(clear + 1);
  return codes;
}

std::vector<int> random_pixels(Gen& g, std::size_t count, int min_code_size) {
  const int values = 1 << std::min(min_code_size, 8);
  std::vector<int> pixels(count);
  const int kind = g.upto(4);
  const int period = g.between(1, 40);
  int run_value = g.upto(values);
  for (std::size_t i = 0; i < count; ++i) {
    switch (kind) {
      case 0: pixels[i] = g.upto(values); break;  // noise
      case 1:                                     // long runs
        if (g.chance(1)) run_value = g.upto(values);
        pixels[i] = run_value;
        break;
      case 2: pixels[i] = static_cast<int>(i % period) % values; break;       // repeats
      default: pixels[i] = g.chance(90) ? run_value : g.upto(values); break;  // flat, specks
    }
  }
  return pixels;
}

// A random code stream, each code within the width the decoder reads it at:
// mostly codes the table holds or is about to, with clear codes, first
// codes after a clear of any value, now and then a code above next_free.
std::vector<int> random_codes(Gen& g, int min_code_size) {
  const int clear = 1 << min_code_size;
  int width = min_code_size + 1;
  int next_free = clear + 2;
  bool after_clear = false;
  std::vector<int> codes;
  if (g.chance(90)) {
    codes.push_back(clear);
    after_clear = true;
  }
  const int count = g.between(1, 3000);
  for (int k = 0; k < count; ++k) {
    const int mask = (1 << width) - 1;
    int code;
    if (g.chance(2)) {
      code = clear;
    } else if (after_clear) {
      code = g.chance(25) ? g.upto(mask + 1) : g.upto(clear);
    } else if (g.chance(1) && next_free < mask) {
      code = g.between(next_free + 1, mask);  // a bad code
    } else if (g.chance(10)) {
      code = std::min(next_free, mask);
    } else if (g.chance(50)) {
      code = g.between(std::max(0, next_free - 30), std::min(next_free, mask));
    } else {
      code = g.upto(std::min(next_free, mask) + 1);
    }
    if (code == clear + 1 && !g.chance(5)) code = clear;
    codes.push_back(code);
    if (code == clear) {
      width = min_code_size + 1;
      next_free = clear + 2;
      after_clear = true;
    } else if (code == clear + 1) {
      break;
    } else {
      if (!after_clear && next_free < 4096) {
        ++next_free;
        if (next_free > (1 << width) - 1 && width < 12) ++width;
      }
      after_clear = false;
    }
  }
  if (g.chance(90)) codes.push_back(clear + 1);
  return codes;
}

// Data in sub-blocks of random sizes; usually the empty one after them, now
// and then more sub-blocks behind the end code's, or none.
Bytes random_sub_blocks(Gen& g, const Bytes& data) {
  Bytes out;
  const int fixed = g.chance(50) ? g.between(1, 255) : 0;
  std::size_t i = 0;
  while (i < data.size()) {
    const std::size_t n = std::min<std::size_t>(fixed ? fixed : g.between(1, 255), data.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += n;
  }
  if (g.chance(5)) out = out + sub_blocks(g.random_bytes(g.between(1, 20)), 7, false);
  if (g.chance(97)) out.push_back(0);
  return out;
}

int random_position(Gen& g, int screen) {
  switch (g.upto(8)) {
    case 0:
    case 1: return 0;
    case 2: return g.between(screen - 20, screen + 10);
    case 3: return g.between(65000, 65535);
    case 4: return g.between(1, 8);
    default: return g.upto(screen);
  }
}

int random_size(Gen& g, int screen) {
  switch (g.upto(10)) {
    case 0: return g.chance(30) ? 0 : 1;
    case 1: return g.between(2, 9);
    case 2: return screen;
    case 3: return g.between(screen, screen + 80);
    default: return g.between(1, screen);
  }
}

Bytes random_image(Gen& g, bool at_origin) {
  Image image;
  image.left = at_origin ? 0 : random_position(g, 320);
  image.top = at_origin ? 0 : random_position(g, 200);
  image.width = random_size(g, 320);
  image.height = random_size(g, 200);
  if (g.chance(30)) image.flags |= 0x40;
  if (g.chance(30)) {
    image.flags |= 0x80 | g.upto(8);
    image.local_table = g.random_bytes(3 * (2 << (image.flags & 7)));
  }
  const int sizes[] = {2, 2, 3, 4, 5, 6, 7, 8, 8, 8, 0, 1, 9, 10, 11, 12};
  image.min_code_size = sizes[g.upto(std::size(sizes))];
  const int n = std::min(image.min_code_size, 11);
  const int kind = g.upto(10);
  if (kind < 5) {
    // A real encoding of about the image's pixels: short, exact or longer.
    std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    count = std::min<std::size_t>(count, 70000);
    if (g.chance(20)) count = count + g.upto(2000);
    if (g.chance(10)) count = count / 2;
    image.data = random_sub_blocks(
        g, pack_codes(n, lzw_encode(random_pixels(g, count, n), n, g.chance(30))));
  } else if (kind < 9) {
    image.data = random_sub_blocks(g, pack_codes(n, random_codes(g, n)));
  } else {
    image.data = random_sub_blocks(g, g.random_bytes(g.between(0, 600)));
  }
  return image_block(image);
}

Bytes random_file(Gen& g) {
  Bytes file = g.chance(3) ? bytes("'gif89a'") : bytes("'GIF89a'");
  const int flags = g.chance(70) ? 0x80 | g.upto(8) : g.upto(0x80);
  file = file + word(320) + word(200) + Bytes{static_cast<std::uint8_t>(flags), 0, 0};
  if (flags & 0x80) file = file + g.random_bytes(3 * (2 << (flags & 7)));
  const int blocks = g.between(1, 5);
  // Now and then frames: every image at the screen's origin.
  const bool frames = g.chance(15);
  for (int b = 0; b < blocks; ++b) {
    const int kind = g.upto(20);
    if (kind < 13) {
      file = file + random_image(g, frames);
    } else if (kind < 16) {
      file = file + Bytes{0x21, static_cast<std::uint8_t>(g.upto(256))} +
             sub_blocks(g.random_bytes(g.upto(40)), g.between(1, 20));
    } else if (kind < 18) {
      file = file + Bytes(g.between(1, 3), 0);
    } else if (kind < 19) {
      file.push_back(static_cast<std::uint8_t>(g.between(1, 32)));
    } else {
      file = file + trailer;
    }
  }
  if (g.chance(50)) file = file + trailer;
  if (g.chance(10)) file.resize(g.upto(static_cast<int>(file.size()) + 1));
  if (g.chance(2)) file = Bytes(g.between(0, 20), 0) + file;
  return file;
}

// What a picture call leaves, on one machine.
struct Outcome {
  int status;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 768> palette;
  int write_index, component, row, column;
  bool graphics_mode;
  std::uint64_t ticks;
  std::vector<std::string> trace;
};

Outcome outcome_of(TestMachine& t, int status) {
  Outcome o;
  o.status = status;
  o.bytes.resize(65536);
  for (std::size_t i = 0; i < o.bytes.size(); ++i)
    o.bytes[i] = platform::load_byte(t->display.framebuffer.bytes[i]);
  o.palette = palette_of(t);
  o.write_index = t->display.write_index;
  o.component = t->display.component;
  o.row = t->console.row;
  o.column = t->console.column;
  o.graphics_mode = t->display.graphics_mode;
  o.ticks = t.host->ticks();
  o.trace = t.trace_lines();
  return o;
}

// A screen of a pattern that no picture needs to write: skipped pixels show.
void prepare(TestMachine& t, bool graphics, std::uint32_t seed) {
  if (!graphics) return;
  platform::set_graphics_mode(*t);
  for (std::uint32_t i = 0; i < 65536; ++i) {
    platform::store_byte(t->display.framebuffer.bytes[i],
                         static_cast<std::uint8_t>((i * 7 + seed) % 251));
  }
}

// Shows `file` with the loader and with the literal decoder (or with the
// `previous` loader, the one before the decoder copied strings), each on a
// fresh machine; true when everything they leave is alike.
bool decode_alike(const Bytes& file, float frame_delay, bool graphics, std::uint32_t seed,
                  bool previous = false) {
  // A new file each time: rewriting one in place makes some file systems
  // flush it to disk.
  std::filesystem::remove("pic.gif");
  write_file("pic.gif", file);
  TestMachine ours("key Enter\n");
  prepare(ours, graphics, seed);
  const Outcome got = outcome_of(ours, show(ours, "pic.gif", frame_delay));

  TestMachine literal("key Enter\n");
  prepare(literal, graphics, seed);
  const Outcome want = outcome_of(literal, literal.run([&](Machine& m) {
    if (previous) {
      std::string name = "pic.gif";
      previous_loader::show_picture(m, name, frame_delay);
    } else {
      ref_show_picture(m, "pic.gif", file, frame_delay);
    }
  }));

  bool same = true;
  auto check = [&](bool ok, const char* what) {
    EXPECT_TRUE(ok) << what;
    same = same && ok;
  };
  check(got.status == want.status, "exit status");
  check(got.trace == want.trace, "trace");
  check(got.palette == want.palette, "palette");
  check(got.write_index == want.write_index && got.component == want.component,
        "palette write state");
  check(got.row == want.row && got.column == want.column, "text cursor");
  check(got.graphics_mode == want.graphics_mode, "display mode");
  check(got.ticks == want.ticks, "clock");
  const auto diff = std::mismatch(got.bytes.begin(), got.bytes.end(), want.bytes.begin());
  check(diff.first == got.bytes.end(), "framebuffer");
  if (diff.first != got.bytes.end()) {
    ADD_FAILURE() << "first differing byte at offset " << (diff.first - got.bytes.begin()) << ": "
                  << int(*diff.first) << " instead of " << int(*diff.second);
  }
  return same;
}

using ReferenceDecoder = PictureFolder;

Image coded(int left, int top, int width, int height, int min_code_size,
            const std::vector<int>& codes, int flags = 0) {
  return coded_image(left, top, width, height, codes, min_code_size, flags);
}

}  // namespace

TEST_F(ReferenceDecoder, RandomFilesDecodeAsTheLiteralAlgorithmDoes) {
  constexpr int cases = 1500;
  int differing = 0;
  for (int seed = 0; seed < cases && differing < 3; ++seed) {
    Gen g{std::mt19937(static_cast<std::uint32_t>(seed))};
    const Bytes file = random_file(g);
    const float frame_delay = g.chance(70) ? 0.0F : 0.05F * static_cast<float>(g.upto(5));
    const bool graphics = g.chance(90);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(file.size()) + " bytes");
    if (!decode_alike(file, frame_delay, graphics, static_cast<std::uint32_t>(seed))) {
      ++differing;
      // Kept for a closer look.
      const auto kept =
          folder_.parent_path() / ("voldram-reference-" + std::to_string(seed) + ".gif");
      write_file(kept, file);
      ADD_FAILURE() << "the file is kept as " << kept;
    }
  }
}

TEST_F(ReferenceDecoder, CraftedChainsDecodeAsTheLiteralAlgorithmDoes) {
  // min_code_size 2: clear 4, end 5, first table code 6; 3: clear 8, 10.
  std::vector<int> run_of_kwkwk{4, 2};
  for (int code = 6; code < 400; ++code) run_of_kwkwk.push_back(code);
  run_of_kwkwk.push_back(5);
  // More pixels than the decoder's stream holds (65536): runs of 2s, one
  // pixel longer each code (codes not yet in the table), a 1 (entry 45: 40
  // 2s and a 1), then runs of 1s to 120,000 pixels, so that the stream
  // starts again and its new pixels cover where entry 45 was written; then
  // entries 45 and 44 again, and single pixels.
  std::vector<int> past_the_stream{4, 2};
  int pixels = 1;
  for (int code = 6; code <= 44; ++code, pixels += code - 5) past_the_stream.push_back(code);
  past_the_stream.push_back(1);
  for (int code = 46; pixels < 120000; pixels += code - 44, ++code) past_the_stream.push_back(code);
  for (int i = 0; i < 40; ++i) past_the_stream.push_back(i % 2 == 0 ? 45 : 44);
  for (int i = 0; i < 300; ++i) past_the_stream.push_back(i % 4);
  past_the_stream.push_back(5);
  // Strings of about 1,500 pixels, one after another (five in one fill of
  // the code reader) as the stream starts again, 17 times over.
  std::vector<int> long_strings{4, 1};
  int code = 6;
  for (; code - 5 < 1500; ++code) long_strings.push_back(code);
  for (int i = 0; i < 40; ++i) long_strings.push_back(code - 1);
  long_strings.push_back(5);
  const struct {
    const char* what;
    Bytes file;
    float frame_delay;
  } cases[] = {
      {"carried old_code is a table code of the last image and a pixel value of this one",
       header4() + image_block(coded(0, 0, 4, 1, 2, {4, 1, 1, 6, 5})) +
           image_block(coded(0, 1, 4, 2, 3, {10, 10, 11, 5})),
       0},
      {"the first image of a call starts without a clear code",
       header4() + image_block(coded(3, 3, 5, 2, 2, {6, 1, 6, 7, 8, 5})), 0},
      {"a table code first after a clear: a chain through the last image's entries",
       header4() + image_block(coded(0, 0, 6, 1, 2, {4, 3, 2, 6, 1, 5})) +
           image_block(coded(0, 1, 6, 1, 2, {4, 7, 1, 6, 5})),
       0},
      {"a table code first after a clear: entries 6 and 7 refer to each other",
       header4() + image_block(coded(0, 0, 6, 1, 2, {4, 7, 1, 6, 7, 5})) +
           image_block(coded(0, 1, 1, 1, 2, {4, 1, 5})),
       0},
      {"KwKwK strings growing past the screen's width, interlaced at the right edge",
       header4() + image_block(coded(310, 190, 17, 5, 2, run_of_kwkwk, 0x40)), 0},
      {"pixel values above 255 keep their low 8 bits on every path",
       header4() + image_block(coded(0, 0, 30, 2, 10, {1024, 700, 300, 1026, 1027, 1028, 1025})),
       0},
      {"more pixels than the stream holds, in rows wider than the screen",
       header4() + image_block(coded(0, 0, 2000, 100, 2, past_the_stream)), 0},
      {"more pixels than the stream holds, interlaced, rows apart on the screen",
       header4() + image_block(coded(5, 3, 1500, 120, 2, past_the_stream, 0x40)), 0},
      {"long strings one after another as the stream starts again",
       header4() + image_block(coded(0, 0, 2000, 700, 2, long_strings)), 0},
      {"frames at the origin, a clear then the end code between",
       header4() + image_block(coded(0, 0, 3, 1, 2, {4, 1, 2, 3, 5})) +
           image_block(coded(0, 0, 3, 1, 2, {4, 4, 5})) +
           image_block(coded(0, 0, 3, 1, 2, {4, 3, 6, 5})),
       0.1F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool graphics : {true, false}) decode_alike(c.file, c.frame_delay, graphics, 7);
  }
}

// The loader as it was before its decoder copied strings, a second opinion
// beside the literal decoder, on the same kinds of random files.
TEST_F(ReferenceDecoder, RandomFilesDecodeAsThePreviousLoaderDid) {
  constexpr int cases = 600;
  int differing = 0;
  for (int seed = 5000; seed < 5000 + cases && differing < 3; ++seed) {
    Gen g{std::mt19937(static_cast<std::uint32_t>(seed))};
    const Bytes file = random_file(g);
    const float frame_delay = g.chance(70) ? 0.0F : 0.05F * static_cast<float>(g.upto(5));
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(file.size()) + " bytes");
    if (!decode_alike(file, frame_delay, g.chance(90), static_cast<std::uint32_t>(seed), true))
      ++differing;
  }
}
