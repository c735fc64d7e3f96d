// Our loader beside Wuffs's GIF decoder, giflib and the loader as it was
// before, on the same files held in memory, in one process: each decoder in
// turn on each picture, round after round in a changing order, and per
// picture the median of its rounds in ns per pixel (the images' areas).
// Every decoder writes 8-bit palette indices; their screens are compared.
//   picture-race [--rounds N] [FOLDER]   (the game's pictures; default: the build's)

#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "memory_files.h"
#include "picture/picture.h"
#include "platform/display.h"
#include "previous_loader.h"
#if defined(VOLDRAM_BENCH_WUFFS)
#include "wuffs_gif.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The values double as indices into Picture::ns and into main's set_ns, where the summary row uses
// the plain numbers 0 to 3, so reordering them changes which decoder a column shows.
enum class Decoder { voldram, previous, wuffs, giflib };
constexpr Decoder decoders[] = {Decoder::voldram, Decoder::previous, Decoder::wuffs,
                                Decoder::giflib};
// Has to equal the number of enumerators: it sizes the arrays indexed by Decoder and is the
// modulus of the rotation in main.
constexpr int decoder_count = 4;

struct Picture {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::uint64_t pixels = 0;               // the images' areas
  bool game = false;                      // one of the game's pictures
  int reps = 1;                           // decodes per timing
  // Indexed by Decoder. The list of a decoder that gave no result stays empty, and median then
  // makes 0 of it.
  std::vector<double> ns[decoder_count];  // per round, one decode
};

// The read position in a file held in memory. It only points at the bytes, so both must outlive
// the GifFileType that carries it as UserData.
struct Giflib {
  const std::vector<std::uint8_t>* bytes;
  std::size_t pos;
};

// giflib's read callback. Near the end it hands over fewer bytes than asked and then 0, which
// giflib takes as a failed read. `pos` never passes the size, so the subtraction cannot wrap.
int giflib_input(GifFileType* gif, GifByteType* out, int count) {
  auto* in = static_cast<Giflib*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(count, in->bytes->size() - in->pos);
  std::memcpy(out, in->bytes->data() + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

// giflib's DGifSlurp from memory; its images drawn onto `screen` (320×200)
// when given, for the comparison.
int run_giflib(const std::vector<std::uint8_t>& bytes, std::uint8_t* screen) {
  Giflib in{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, giflib_input, &error);
  if (gif == nullptr) return -1;
  // Stays -1 unless DGifSlurp succeeds, and run_once tells failure by that sign.
  int images = -1;
  if (DGifSlurp(gif) == GIF_OK) images = gif->ImageCount;
  for (int i = 0; screen != nullptr && i < gif->ImageCount; ++i) {
    const SavedImage& im = gif->SavedImages[i];
    const GifImageDesc& d = im.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        // Clips at the right and bottom edges of the screen. Images are drawn in file order, so a
        // later one covers an earlier one, as on the game's screen.
        if (d.Left + x < 320 && d.Top + y < 200)
          screen[(d.Top + y) * 320 + d.Left + x] = im.RasterBits[y * d.Width + x];
      }
    }
  }
  DGifCloseFile(gif, &error);
  return images;
}

// Adds up the images' own areas, not the screen's: two images of 320×200 count as 128000 pixels.
// The cast comes before the product, so it is formed in 64 bits. A file giflib cannot read counts
// 0.
std::uint64_t area_of(const std::vector<std::uint8_t>& bytes) {
  Giflib in{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, giflib_input, &error);
  std::uint64_t area = 0;
  if (gif != nullptr && DGifSlurp(gif) == GIF_OK) {
    for (int i = 0; i < gif->ImageCount; ++i)
      area += static_cast<std::uint64_t>(gif->SavedImages[i].ImageDesc.Width) *
              gif->SavedImages[i].ImageDesc.Height;
  }
  if (gif != nullptr) DGifCloseFile(gif, &error);
  return area;
}

// What the decoders write to. Both loaders draw on the one machine, so its screen holds just the
// latest decode and has to be copied out before the next. The canvas has room for Wuffs's 1024
// palette bytes and a picture of up to 1280×960; bench_wuffs_decode returns -1 for a larger one.
struct Bench {
  bench::BenchMachine machine;
  std::vector<std::uint8_t> canvas = std::vector<std::uint8_t>(1024 + 1280 * 960);
  bool have_wuffs = false;
};

// One decode of `p` by `who`; false when that decoder is not built.
bool run_once(Bench& b, Decoder who, const Picture& p) {
  switch (who) {
    case Decoder::voldram: {
      // The loaders get a name, not bytes: main has put the bytes in memory_files under this same
      // name.
      std::string name = p.name;
      picture::show_picture(*b.machine.machine, name, 0);
      return true;
    }
    case Decoder::previous: {
      std::string name = p.name;
      previous_loader::show_picture(*b.machine.machine, name, 0);
      return true;
    }
    case Decoder::wuffs: {
#if defined(VOLDRAM_BENCH_WUFFS)
      std::uint32_t w = 0;
      std::uint32_t h = 0;
      // A refused file gives -1 and so false, just as when Wuffs is not built, and main then
      // records no timing for it.
      return bench_wuffs_decode(p.bytes.data(), p.bytes.size(), b.canvas.data(), b.canvas.size(),
                                &w, &h) >= 0;
#else
      return false;
#endif
    }
    case Decoder::giflib: return run_giflib(p.bytes, nullptr) >= 0;
  }
  return false;
}

// Copies the visible part of the framebuffer, so that the result survives the next decode on the
// same machine.
std::vector<std::uint8_t> screen_of(Bench& b) {
  const auto& fb = b.machine.machine->display.framebuffer.bytes;
  std::vector<std::uint8_t> s(platform::visible_bytes);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = platform::load_byte(fb[i]);
  return s;
}

// Whether every decoder puts the same indices on the screen's 320×200.
std::string compare(Bench& b, const Picture& p) {
  run_once(b, Decoder::voldram, p);
  const auto ours = screen_of(b);
  run_once(b, Decoder::previous, p);
  std::string verdict = screen_of(b) == ours ? "" : " previous";
#if defined(VOLDRAM_BENCH_WUFFS)
  // The canvas still holds the picture before, and frames are drawn over what is there, so it is
  // cleared first.
  std::fill(b.canvas.begin(), b.canvas.end(), 0);
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  bench_wuffs_decode(p.bytes.data(), p.bytes.size(), b.canvas.data(), b.canvas.size(), &w, &h);
  bool same = true;
  // Only the part that fits the screen is compared. The rows of the canvas are `w` long and those
  // of the screen 320: in a picture 640 wide, the pixel at x 5, y 2 is canvas byte 1024 + 1285 and
  // screen byte 645.
  for (std::uint32_t y = 0; y < std::min(h, 200U); ++y) {
    for (std::uint32_t x = 0; x < std::min(w, 320U); ++x)
      same = same && b.canvas[1024 + y * w + x] == ours[y * 320 + x];
  }
  if (!same) verdict += " wuffs";
#endif
  std::vector<std::uint8_t> theirs(platform::visible_bytes);
  run_giflib(p.bytes, theirs.data());
  if (theirs != ours) verdict += " giflib";
  return verdict.empty() ? "yes" : "differs:" + verdict;
}

// A figure of Wuffs's, or "-" when it is not built.
std::string figure(const Bench& b, double value, int decimals) {
  if (!b.have_wuffs) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Sorts its own copy, so the rounds keep their order for the totals in main. Of 21 values it takes
// the eleventh; of an even number, the upper of the middle two.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Collects the game's pictures and the made ones, puts them in memory, sets the repeats for each,
// runs the rounds and then prints one row per picture and one for the game's set.
int main(int argc, char** argv) {
  int rounds = 21;
  std::filesystem::path folder = VOLDRAM_BENCH_PICTURES;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      // atoi gives 0 for text that is no number, and the lower limit turns that into one round.
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      folder = arg;
    }
  }
  std::vector<Picture> pictures;
  std::vector<std::filesystem::path> paths;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() == ".gif") paths.push_back(e.path());
  }
  // A directory is listed in no set order; sorting gives the rows the same order on every run.
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    Picture p;
    p.name = path.filename().string();
    p.bytes = read_file(path);
    p.pixels = area_of(p.bytes);
    p.game = true;
    pictures.push_back(std::move(p));
  }
  // The benchmark's own kinds: photo-like, noisy, flat, interlaced, large.
  const std::filesystem::path made = std::filesystem::temp_directory_path() / "voldram-race";
  std::filesystem::create_directories(made);
  for (const auto& k : bench::make_bench_pictures(made)) {
    Picture p;
    p.name = k.name;
    p.bytes = read_file(made / k.name);
    p.pixels = k.pixels;
    pictures.push_back(std::move(p));
  }
  // The folder can go already, since each picture's bytes were read into its Picture.
  std::filesystem::remove_all(made);
  if (pictures.empty()) {
    std::fprintf(stderr, "picture-race: no pictures in %s\n", folder.string().c_str());
    return 1;
  }
  for (Picture& p : pictures) memory_files::put(p.name, p.bytes.data(), p.bytes.size());

  Bench b;
#if defined(VOLDRAM_BENCH_WUFFS)
  b.have_wuffs = true;
#else
  std::printf("Wuffs: not built (no ../shared/peers/wuffs/ beside the source folder)\n");
#endif
  // About a millisecond per timing, from a first decode.
  for (Picture& p : pictures) {
    const auto t0 = Clock::now();
    run_once(b, Decoder::voldram, p);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    // A decode of 50 µs gives 20 repeats, one of 3 ms gives 1, and one of 2 µs would give 500 and
    // is held to 200. The inner limit keeps a reading of 0 ns from being a divisor.
    p.reps = std::clamp(static_cast<int>(1e6 / std::max(ns, 1.0)), 1, 200);
  }
  for (int r = 0; r < rounds; ++r) {
    for (Picture& p : pictures) {
      for (int k = 0; k < decoder_count; ++k) {
        // Round 0 starts with voldram, round 1 with previous, and so on, so in four rounds each
        // decoder has stood once in each place.
        const Decoder who = decoders[(k + r) % decoder_count];
        const auto t0 = Clock::now();
        bool built = true;
        for (int i = 0; i < p.reps; ++i) built = run_once(b, who, p);
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        // Stored per decode, so pictures with different repeats can be added up in the totals
        // below.
        if (built) p.ns[static_cast<int>(who)].push_back(ns / p.reps);
      }
    }
  }

  std::printf(
      "ns per pixel, median of %d alternating rounds; ratios are the others' time over ours\n",
      rounds);
  std::printf("%-15s %8s %8s %8s %8s %8s %8s %8s %8s  %s\n", "picture", "pixels", "voldram",
              "previous", "wuffs", "giflib", "prev/us", "wuffs/us", "giflib/us", "same pixels");
  double slowest = 1e9;
  std::string slowest_name;
  // A median time for one decode, spread over the pixels that decode produced.
  const auto ns_px = [](const Picture& p, Decoder who) {
    return median(p.ns[static_cast<int>(who)]) / static_cast<double>(p.pixels);
  };
  for (const Picture& p : pictures) {
    const double us = ns_px(p, Decoder::voldram);
    const double prev = ns_px(p, Decoder::previous);
    const double wuffs = ns_px(p, Decoder::wuffs);
    const double gif = ns_px(p, Decoder::giflib);
    // A ratio above 1 means that ours is faster: 3 ns for another against 2 ns for ours prints
    // 1.50. compare decodes again here, after the last timing, so it cannot disturb the rounds.
    std::printf("%-15s %8llu %8.3f %8.3f %8s %8.3f %8.2f %8s %8.2f  %s\n", p.name.c_str(),
                static_cast<unsigned long long>(p.pixels), us, prev, figure(b, wuffs, 3).c_str(),
                gif, prev / us, figure(b, wuffs / us, 2).c_str(), gif / us, compare(b, p).c_str());
    // Keeps the smallest lead over Wuffs, among the game's own pictures only.
    if (p.game && b.have_wuffs && wuffs / us < slowest) {
      slowest = wuffs / us;
      slowest_name = p.name;
    }
  }
  // The game's pictures together: per round, the sum of one decode of each.
  double set_ns[decoder_count] = {};
  std::uint64_t set_pixels = 0;
  int set_files = 0;
  // The pictures are summed within a round before the median is taken, so the figure comes from a
  // round that really ran and not from a mix of single medians.
  for (int who = 0; who < decoder_count; ++who) {
    std::vector<double> totals;
    for (int r = 0; r < rounds; ++r) {
      double total = 0;
      for (const Picture& p : pictures) {
        // Without the test on the size, a decoder with no timings would be read past the end of
        // its list; its totals are 0 instead.
        if (p.game && r < static_cast<int>(p.ns[who].size())) total += p.ns[who][r];
      }
      totals.push_back(total);
    }
    set_ns[who] = median(totals);
  }
  for (const Picture& p : pictures) {
    if (!p.game) continue;
    set_pixels += p.pixels;
    ++set_files;
  }
  if (set_pixels > 0) {
    const double px = static_cast<double>(set_pixels);
    const double us = set_ns[0] / px;
    std::printf("%-15s %8llu %8.3f %8.3f %8s %8.3f %8.2f %8s %8.2f\n",
                ("all " + std::to_string(set_files)).c_str(),
                static_cast<unsigned long long>(set_pixels), us, set_ns[1] / px,
                figure(b, set_ns[2] / px, 3).c_str(), set_ns[3] / px, set_ns[1] / set_ns[0],
                figure(b, set_ns[2] / set_ns[0], 2).c_str(), set_ns[3] / set_ns[0]);
  }
  if (b.have_wuffs && !slowest_name.empty()) {
    std::printf("the game's picture where we lead Wuffs least: %s, %.2f× its speed\n",
                slowest_name.c_str(), slowest);
  }
  return 0;
}
