// The loader, with its fast paths, against a literal decoder written step by
// step from the format's rules (one read, one pixel at a time), on many
// random files: real encodings, random code streams (malformed chains,
// loops, bad codes, data cut short) and random bytes, placed on, across and
// beyond the screen's edges. Both run on machines of the scripted host; the
// whole byte store, the palette, the console, the clock and the trace must
// come out alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "gif_bytes.h"
#include "platform/console.h"
#include "platform/program_end.h"
#include "platform/timing.h"

using namespace gif_bytes;
using testing_support::TestMachine;

namespace {

using platform::Machine;

// ---- The literal decoder ------------------------------------------------

struct RefFile {
  const Bytes* data = nullptr;
  std::size_t pos = 0;
  bool end_reached = false;
};

void ref_read_block(RefFile& f, std::uint8_t* out, std::size_t n) {
  if (n == 0) return;
  std::size_t found = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (f.pos < f.data->size()) {
      out[i] = (*f.data)[f.pos++];
      ++found;
    } else {
      out[i] = 0;
    }
  }
  f.end_reached = found < n;
}

std::uint8_t ref_read_byte(RefFile& f) {
  std::uint8_t b = 0;
  ref_read_block(f, &b, 1);
  return b;
}

std::int64_t ref_read_word(RefFile& f) {
  std::uint8_t b[2];
  ref_read_block(f, b, 2);
  return b[0] | b[1] << 8;
}

struct RefSession {
  RefFile file;
  std::array<std::uint8_t, 768> colour_table{};
  int colour_count = 0;
  bool table_in_force = false;
  bool screen_prepared = false;
  bool frame_started = false;
  std::array<std::uint16_t, 4096> prefix{};
  std::array<std::uint16_t, 4096> suffix{};
  std::array<std::uint16_t, 4096> stack{};
  std::uint16_t old_code = 0;
  std::uint16_t first_char = 0;
};

struct RefImage {
  // The file's unsigned values, unwrapped (the loader's choice for values
  // above 32767).
  std::int64_t left, top, width, height, right, bottom;
  bool interlaced;
  int min_code_size;
};

enum class RefResult { end_of_image, bad_code };

RefResult ref_decode_image(Machine& m, RefSession& s, const RefImage& im, float frame_delay) {
  // The loader's choice: 13-bit codes and more are not decoded.
  if (im.min_code_size > 11) return RefResult::bad_code;
  const int n = im.min_code_size;
  const std::uint32_t clear_code = 1U << n;
  const std::uint32_t end_code = clear_code + 1;
  const std::uint32_t first_free = clear_code + 2;
  const std::uint32_t start_length = n + 1;
  const std::uint32_t start_mask = (1U << (n + 1)) - 1;
  std::uint32_t next_free = first_free;
  std::uint32_t code_length = start_length;
  std::uint32_t code_mask = start_mask;
  std::uint32_t bits_held = 0;
  std::uint8_t last_byte = 0;
  std::array<std::uint8_t, 255> block_bytes{};
  std::uint32_t block_length = 0;
  std::uint32_t block_pos = 1;
  std::int64_t x = im.left;
  std::int64_t y = im.top;
  std::int64_t row_base = 320 * im.top;
  int pass = 1;
  int row_step = 8;

  auto read_code = [&]() -> std::uint32_t {
    std::uint32_t acc = bits_held == 0 ? 0 : last_byte >> (8 - bits_held);
    while (bits_held < code_length) {
      if (block_pos > block_length) {
        const std::uint8_t size = ref_read_byte(s.file);
        ref_read_block(s.file, block_bytes.data(), size);
        block_length = size;
        block_pos = 1;
      }
      if (block_pos > block_length) {
        platform::fatal_error(m, platform::error_illegal_function_call,
                              platform::FaultSite::picture_data);
      }
      last_byte = block_bytes[block_pos - 1];
      block_pos += 1;
      acc |= static_cast<std::uint32_t>(last_byte) << bits_held;
      bits_held += 8;
    }
    bits_held -= code_length;
    return acc & code_mask;
  };

  auto put = [&](std::uint32_t value) {
    if (x >= 0 && x < 320 && y >= 0 && y < 200) {
      platform::poke_pixel(m.display.framebuffer, static_cast<std::uint16_t>(row_base + x),
                           static_cast<std::uint8_t>(value));
    }
  };
  auto advance = [&] {
    x += 1;
    if (x != im.right) return;
    if (!im.interlaced) {
      y += 1;
    } else {
      y += row_step;
      while (y >= im.bottom && pass < 4) {
        pass += 1;
        if (pass == 2) {
          y = im.top + 4;
          row_step = 8;
        } else if (pass == 3) {
          y = im.top + 2;
          row_step = 4;
        } else {
          y = im.top + 1;
          row_step = 2;
        }
      }
    }
    x = im.left;
    row_base = 320 * y;
  };
  // The loader's choice: an image of width 0 has no pixel.
  const bool has_pixels = im.width != 0;

  for (;;) {
    std::uint32_t code = read_code();
    if (code == end_code) return RefResult::end_of_image;
    if (code == clear_code) {
      next_free = first_free;
      code_length = start_length;
      code_mask = start_mask;
      do {
        code = read_code();
      } while (code == clear_code);
      if (code == end_code) return RefResult::end_of_image;
      s.old_code = static_cast<std::uint16_t>(code);
      s.first_char = static_cast<std::uint16_t>(code);
      if (has_pixels) {
        put(code);
        if (x == 0 && y == 0) {
          if (s.frame_started) {
            const float t0 = platform::time_of_day(m);
            // The headless clock moves only when the game idles a tick.
            while (!(platform::time_of_day(m) > t0 + frame_delay)) m.host.wait_tick();
          } else {
            s.frame_started = true;
          }
        }
        advance();
      }
      continue;
    }
    if (code > next_free) return RefResult::bad_code;
    std::uint32_t cur = code;
    std::uint32_t depth = 0;
    if (code == next_free) {
      cur = s.old_code;
      s.stack[0] = s.first_char;
      depth = 1;
    }
    while (cur >= first_free) {
      // The loader's choice: a string longer than the stack is a bad code.
      if (depth == s.stack.size()) return RefResult::bad_code;
      s.stack[depth++] = s.suffix[cur];
      cur = s.prefix[cur];
    }
    s.first_char = static_cast<std::uint16_t>(cur);
    if (has_pixels) {
      put(s.first_char);
      advance();
      for (std::uint32_t i = depth; i-- > 0;) {
        put(s.stack[i]);
        advance();
      }
    }
    if (next_free < 4096) {
      s.prefix[next_free] = s.old_code;
      s.suffix[next_free] = s.first_char;
      next_free += 1;
      if (next_free > code_mask && code_length < 12) {
        code_length += 1;
        code_mask = 2 * code_mask + 1;
      }
    }
    s.old_code = static_cast<std::uint16_t>(code);
  }
}

void ref_read_colour_table(RefSession& s, std::uint8_t flags) {
  s.colour_count = 2 << (flags & 7);
  ref_read_block(s.file, s.colour_table.data(), 3 * static_cast<std::size_t>(s.colour_count));
  s.table_in_force = true;
}

void ref_show_picture(Machine& m, const std::string& name, const Bytes& content,
                      float frame_delay) {
  m.host.trace("picture " + name);
  auto session = std::make_unique<RefSession>();
  RefSession& s = *session;
  bool any = false;
  for (std::size_t i = 0; i < 16 && i < content.size(); ++i) any = any || content[i] != 0;
  if (!any) {
    platform::print_line(m, "File Not Found");
    return;
  }
  s.file.data = &content;
  std::array<std::uint8_t, 6> signature{};
  ref_read_block(s.file, signature.data(), 6);
  if (signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F') {
    platform::print_line(m, "Not a GIF file.");
    return;
  }
  ref_read_word(s.file);
  ref_read_word(s.file);
  const std::uint8_t flags = ref_read_byte(s.file);
  ref_read_byte(s.file);
  ref_read_byte(s.file);
  if (flags & 128) ref_read_colour_table(s, flags);
  for (;;) {
    if (s.file.end_reached) return;
    const std::uint8_t b = ref_read_byte(s.file);
    if (b == 0) continue;
    if (b == 44) {
      RefImage im{};
      im.left = ref_read_word(s.file);
      im.top = ref_read_word(s.file);
      im.width = ref_read_word(s.file);
      im.height = ref_read_word(s.file);
      im.right = im.left + im.width;
      im.bottom = im.top + im.height;
      const std::uint8_t image_flags = ref_read_byte(s.file);
      if (image_flags & 128) ref_read_colour_table(s, image_flags);
      im.interlaced = (image_flags & 64) != 0;
      im.min_code_size = ref_read_byte(s.file);
      if (!s.screen_prepared) platform::set_graphics_mode(m);
      if (s.table_in_force) {
        platform::palette_set_write_index(m, 0);
        for (int i = 0; i < 3 * s.colour_count; ++i) {
          platform::palette_write_component(m, static_cast<std::uint8_t>(s.colour_table[i] / 4));
        }
      }
      s.screen_prepared = true;
      if (ref_decode_image(m, s, im, frame_delay) == RefResult::bad_code) return;
      continue;
    }
    if (b == 59) return;
    if (b == 33) {
      ref_read_byte(s.file);
      std::array<std::uint8_t, 255> skipped{};
      std::uint8_t size = 0;
      do {
        size = ref_read_byte(s.file);
        ref_read_block(s.file, skipped.data(), size);
      } while (size != 0);
      continue;
    }
    platform::print_line(m, "Unknown GIF extension type.");
    return;
  }
}

// ---- Random files ----------------------------------------------------------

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

// Shows `file` with the loader and with the literal decoder, each on a fresh
// machine; true when everything they leave is alike.
bool decode_alike(const Bytes& file, float frame_delay, bool graphics, std::uint32_t seed) {
  // A new file each time: rewriting one in place makes some file systems
  // flush it to disk.
  std::filesystem::remove("pic.gif");
  write_file("pic.gif", file);
  TestMachine ours("key Enter\n");
  prepare(ours, graphics, seed);
  const Outcome got = outcome_of(ours, show(ours, "pic.gif", frame_delay));

  TestMachine literal("key Enter\n");
  prepare(literal, graphics, seed);
  const Outcome want = outcome_of(
      literal, literal.run([&](Machine& m) { ref_show_picture(m, "pic.gif", file, frame_delay); }));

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
  Image image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.flags = flags;
  image.min_code_size = min_code_size;
  image.data = sub_blocks(pack_codes(min_code_size, codes));
  return image;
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
