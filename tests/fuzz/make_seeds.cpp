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

#include "gif_seeds.h"

namespace {

using namespace gif_seeds;

// An image of more pixels than the decoder's stream holds, in rows wider
// than the screen: runs of one colour, each a code one pixel longer than
// the one before (a code not in the table yet), a second colour, runs of
// it past the stream's start again, then table codes from before that and
// single pixels.
Bytes long_stream_codes(int pixels) {
  CodeWriter w(2);
  w.put(w.clear);
  w.put(2);
  while (w.next_free < 45) w.put(w.next_free);
  w.put(1);
  while (w.pixels < 120000) w.put(w.next_free);
  for (int i = 0; w.pixels < pixels - 600; ++i) w.put(i % 2 == 0 ? 45 : 44);
  w.pad_to(pixels);
  w.put(w.clear + 1);
  return w.finish();
}

// Strings of about 1,500 pixels, one after another, where the decoder's
// stream starts again: five of them in one fill of the code reader.
Bytes long_strings_codes(int pixels) {
  CodeWriter w(2);
  w.put(w.clear);
  w.put(1);
  while (w.previous < 1500) w.put(w.next_free);
  const int longest = w.next_free - 1;
  while (w.pixels < pixels - 600) w.put(longest);
  w.pad_to(pixels);
  w.put(w.clear + 1);
  return w.finish();
}

std::vector<Seed> picture_seeds() {
  std::vector<Seed> seeds = full_table_seeds();
  // The decoder's stream starts again inside the image, plain and
  // interlaced.
  seeds.push_back(
      {"stream-starts-again.gif", gif({{0, 0, 2000, 64, 0, 2, long_stream_codes(2000 * 64)}})});
  seeds.push_back({"long-strings-as-the-stream-starts-again.gif",
                   gif({{0, 0, 2000, 700, 0, 2, long_strings_codes(2000 * 700)}})});
  seeds.push_back({"stream-starts-again-interlaced.gif",
                   gif({{5, 3, 1500, 90, 0x40, 2, long_stream_codes(1500 * 90)}})});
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
      // Key names quoted back as UTF-8: characters of two, three and four
      // bytes, then bytes of no character (overlong, a surrogate, a C1
      // control, past U+10FFFF, a stray continuation, one cut off), and a
      // name cut short after 60 characters.
      {"utf8-name", text("key \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n")},
      {"utf8-no-characters",
       text("key \xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xC2\x85\xF4\x90\x80\x80\x80\xFF\xE2\x82\n")},
      {"utf8-long-name", text("key " +
                              [] {
                                std::string name;
                                for (int i = 0; i < 70; ++i) name += "\xC3\xA9";
                                return name + "\xE2\x82";
                              }() +
                              "\n")},
      {"byte-order-mark", text("\xEF\xBB\xBFkey Enter\n")},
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

// Folders for checker_fuzz, each entry four bytes: the picture, the form of
// its name, the kind of its content, a number for that kind.
std::vector<Seed> checker_seeds() {
  const auto folder = [](int pictures, int form, int kind, int number) {
    std::vector<std::uint8_t> out;
    for (int p = 0; p < pictures; ++p) {
      out.insert(out.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(form),
                             static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(number)});
    }
    return out;
  };
  std::vector<Seed> seeds{
      {"all-pictures", folder(35, 0, 0, 0)},    {"upper-case", folder(35, 1, 0, 0)},
      {"gif-in-capitals", folder(35, 3, 0, 0)}, {"cut-short", folder(35, 0, 1, 3)},
      {"a-byte-changed", folder(35, 0, 2, 7)},  {"empty-files", folder(35, 0, 3, 0)},
      {"folders", folder(35, 0, 4, 0)},         {"empty-folder", {}},
  };
  // One picture in each form of name and each kind of content, beside the
  // exact one.
  std::vector<std::uint8_t> mixed = folder(35, 0, 0, 0);
  for (int form = 1; form < 10; ++form) {
    mixed.insert(mixed.end(), {static_cast<std::uint8_t>(form), static_cast<std::uint8_t>(form),
                               static_cast<std::uint8_t>(form % 6), 5});
  }
  seeds.push_back({"names-near-and-odd", mixed});
  return seeds;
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
  if (!write_all(dir / "picture", picture_seeds()) || !write_all(dir / "script", script_seeds()) ||
      !write_all(dir / "checker", checker_seeds())) {
    std::fprintf(stderr, "voldram-fuzz-seeds: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
