// voldram-fuzz-seeds DIR: writes the fuzzers' generated seeds, inputs too
// long for a fuzzer to come upon, built from a few lines each:
//   DIR/picture/  pictures whose image data fills the decoder's table to its
//                 4096 codes and goes on at 12 bits, with and without a
//                 later clear code (the encoders' deferred clear)
//   DIR/script/   scripts at and past the reader's limits, written as a few
//                 bytes that script_fuzz repeats ("# repeat N")

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int table_size = 4096;
constexpr int max_width = 12;

// LZW codes packed lowest bit first, each as wide as the decoder reads it:
// a code that adds a table entry (any but a clear code, the end code and
// the first code after a clear) widens the next once the table passes the
// mask, up to 12 bits.
struct CodeWriter {
  explicit CodeWriter(int min_code_size)
      : clear(1 << min_code_size), start_width(min_code_size + 1) {
    reset();
  }

  void reset() {
    width = start_width;
    next_free = clear + 2;
  }

  void put(int code) {
    acc |= static_cast<std::uint64_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
    if (code == clear) {
      reset();
      after_clear = true;
      return;
    }
    if (code != clear + 1 && !after_clear && next_free < table_size) {
      ++next_free;
      if (next_free > (1 << width) - 1 && width < max_width) ++width;
    }
    after_clear = false;
  }

  Bytes finish() {
    if (bits > 0) out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
    bits = 0;
    acc = 0;
    return out;
  }

  const int clear;
  const int start_width;
  int width = 0;
  int next_free = 0;
  bool after_clear = false;
  std::uint64_t acc = 0;
  int bits = 0;
  Bytes out;
};

Bytes word(int v) {
  return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)};
}

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

struct Image {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::uint8_t flags = 0;  // 0x40 interlaced; no local tables here
  int min_code_size = 2;
  Bytes codes;  // packed, cut into sub-blocks and the empty one
};

Bytes sub_blocks(const Bytes& data) {
  Bytes out;
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  out.push_back(0);
  return out;
}

// A GIF of `images`, with a global table of four entries (black, red,
// green, blue) or none, and a trailer.
Bytes gif(const std::vector<Image>& images, bool global_table = true,
          const std::string& signature = "GIF89a") {
  Bytes out(signature.begin(), signature.end());
  append(out, word(320));
  append(out, word(200));
  if (global_table) {
    append(out, {0x81, 0, 0, 0, 0, 0, 252, 0, 0, 0, 252, 0, 0, 0, 252});
  } else {
    append(out, {0, 0, 0});
  }
  for (const Image& image : images) {
    out.push_back(0x2C);
    for (const int v : {image.left, image.top, image.width, image.height}) append(out, word(v));
    out.push_back(image.flags);
    out.push_back(static_cast<std::uint8_t>(image.min_code_size));
    append(out, sub_blocks(image.codes));
  }
  out.push_back(0x3B);
  return out;
}

Bytes codes(int min_code_size, const std::vector<int>& list) {
  CodeWriter w(min_code_size);
  for (const int code : list) w.put(code);
  return w.finish();
}

// A clear code, then pixel codes until the table is full: each adds an
// entry, so the table fills in the fewest bytes.
void fill_table(CodeWriter& w) {
  const int colours = w.clear;
  w.put(w.clear);
  for (int i = 0; w.next_free < table_size; ++i) w.put(i * 7 % colours);
}

// After the table is full: pixel codes, the last table code and one in the
// middle, all 12 bits wide and adding nothing.
void go_on_full(CodeWriter& w, int codes) {
  for (int i = 0; i < codes; ++i) w.put(i % 3 == 0 ? table_size - 1 - i : i % w.clear);
}

struct Seed {
  std::string name;
  Bytes bytes;
};

std::vector<Seed> picture_seeds() {
  std::vector<Seed> seeds;
  {
    // 8-bit codes: the table fills through every width from 9 to 12, goes
    // on full, then a clear starts it again at 9 bits.
    CodeWriter w(8);
    fill_table(w);
    go_on_full(w, 40);
    w.put(w.clear);
    for (int i = 0; i < 20; ++i) w.put(255 - i);
    w.put(w.clear + 1);
    seeds.push_back({"full-table-deferred-clear.gif", gif({{0, 0, 64, 64, 0, 8, w.finish()}})});
  }
  {
    // 2-bit codes, interlaced and clipped at the right edge: full, then the
    // end code with no clear.
    CodeWriter w(2);
    fill_table(w);
    go_on_full(w, 30);
    w.put(w.clear + 1);
    seeds.push_back({"full-table-interlaced.gif", gif({{300, 150, 40, 90, 0x40, 2, w.finish()}})});
  }
  {
    // 11-bit codes start at 12 bits: the width never grows.
    CodeWriter w(11);
    fill_table(w);
    go_on_full(w, 10);
    w.put(w.clear + 1);
    seeds.push_back({"full-table-12-bit.gif", gif({{0, 0, 320, 8, 0, 11, w.finish()}})});
  }
  // Small files for the loader's rarer turns. Clear codes, then the end
  // code: the image ends there, and the next is drawn.
  seeds.push_back({"clears-then-end.gif", gif({{0, 0, 4, 1, 0, 2, codes(2, {4, 4, 5})},
                                               {0, 1, 2, 1, 0, 2, codes(2, {4, 1, 2, 5})}})});
  // The second image's data begins with no clear: it goes on from the
  // first image's last code, a table code whose first pixel is not itself.
  seeds.push_back({"carried-table-code.gif", gif({{0, 0, 8, 1, 0, 2, codes(2, {4, 0, 1, 6, 5})},
                                                  {0, 1, 8, 1, 0, 8, codes(8, {3, 258, 257})}})});
  // Images right of the screen and below it, drawn nowhere.
  seeds.push_back({"off-screen.gif", gif({{400, 0, 4, 1, 0, 2, codes(2, {4, 1, 2, 3, 0, 5})},
                                          {0, 250, 4, 1, 0, 2, codes(2, {4, 1, 2, 3, 0, 5})}})});
  // A minimum code size of 12, past the 12-bit tables: a bad code.
  seeds.push_back({"code-size-12.gif", gif({{0, 0, 2, 1, 0, 12, codes(11, {2048, 1, 2049})}})});
  // A file that ends inside its global table of 256 entries.
  Bytes cut = gif({});
  cut[10] = 0x87;
  cut.resize(40);
  seeds.push_back({"table-cut-short.gif", cut});
  // No colour table at all: the palette stays.
  seeds.push_back({"no-table.gif", gif({{0, 0, 2, 1, 0, 2, codes(2, {4, 1, 2, 5})}}, false)});
  // Signatures wrong in their second and third bytes.
  seeds.push_back({"gxf.gif", gif({}, true, "GXF89a")});
  seeds.push_back({"gix.gif", gif({}, true, "GIX89a")});
  // A file whose first 16 bytes are 0, and an empty one: both as none.
  Bytes zeros(16, 0);
  append(zeros, gif({}));
  seeds.push_back({"zeros.gif", zeros});
  seeds.push_back({"empty.gif", {}});
  return seeds;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// "# repeat N", then what is repeated N times over.
Bytes repeated(std::size_t times, const std::string& what) {
  return text("# repeat " + std::to_string(times) + "\n" + what);
}

std::vector<Seed> script_seeds() {
  constexpr std::size_t line_limit = 4096;
  constexpr std::size_t event_limit = 500'000;
  constexpr std::size_t byte_limit = 16u << 20;
  // A comment line of 4096 bytes with its end of line.
  const std::string long_comment = "#" + std::string(line_limit - 2, '-') + "\n";
  return {
      {"line-at-limit", repeated(line_limit, "#")},
      {"line-past-limit", repeated(line_limit + 1, "#")},
      {"events-at-limit", repeated(event_limit, "ticks 0\n")},
      {"events-past-limit", repeated(event_limit + 1, "ticks 0\n")},
      {"bytes-at-limit", repeated(byte_limit / line_limit, long_comment)},
      {"bytes-past-limit", repeated(byte_limit / line_limit + 1, long_comment)},
      // One line the parser refuses, for each way it refuses one.
      {"snap-dot", text("snap .\n")},
      {"snap-dot-dot", text("snap ..\n")},
      {"snap-in-folder", text("snap a/b\n")},
      {"key-unknown", text("key \"Nope\\\x01\n")},
      {"key-no-name", text("key\n")},
      {"ahead-no-name", text("ahead\n")},
      {"type-control", text("type 1\t2\n")},
      {"ticks-too-many", text("ticks 1000000001\n")},
      {"clock-past-midnight", text("clock 24:00:00.00\n")},
      {"clock-comma", text("clock 12:00:00,00\n")},
      {"timeout-with-number", text("timeout 3\n")},
      {"screen-short", text("screen 12ab\n")},
      {"file-no-name", text("file missing\n")},
      {"format-no-number", text("format x\n")},
      {"format-newer", text("format 3 Voldram 9.0\n")},
      {"format-after-event", text("key Enter\nformat 2 Voldram 1.0\n")},
      {"unknown-event", text("jump 3\n")},
      // Read and played: blank lines, CRLF, a recording made calm.
      {"blank-lines-crlf", text(" \t\r\n\r\nkey Enter\r\nticks 2\r\n")},
      {"made-calm",
       text("# Voldram 1.0 recording, made 2027-01-02 12:00:00, with reduced flashing\r\n"
            "key Enter\n")},
      // Replays that go astray at their first file or wait.
      {"file-missing-but-present", text("format 2 Voldram 1.0\nfile missing intro1.gif\n")},
      {"file-other-name", text("format 2 Voldram 1.0\nfile missing map1.gif\n")},
      {"file-other-digest", text("format 2 Voldram 1.0\nfile 0123456789abcdef intro1.gif\n")},
      {"file-not-next", text("format 2 Voldram 1.0\nkey Enter\nfile missing intro1.gif\n")},
      {"screen-differs", text("screen 0123456789abcdef\n")},
      {"clock-at-wait", text("clock 12:00:00.00\nkey Enter\n")},
      {"timeout-at-wait", text("timeout\n")},
      {"ahead-at-wait", text("ahead Enter\nkey Enter\n")},
  };
}

bool write_all(const std::filesystem::path& folder, const std::vector<Seed>& seeds) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const Seed& seed : seeds) {
    std::ofstream out(folder / seed.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()),
              static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: voldram-fuzz-seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  if (!write_all(dir / "picture", picture_seeds()) || !write_all(dir / "script", script_seeds())) {
    std::fprintf(stderr, "voldram-fuzz-seeds: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
