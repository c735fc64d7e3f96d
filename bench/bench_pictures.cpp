/*
 * Encodes generated pixel arrays with giflib and writes them to disk, so that both readers are
 * measured on the same files. The headless machine is built once and then reused, whereas the two
 * measured functions hand over their path again on each pass. Both are kept out of line, so a
 * profiler sees them as functions of their own.
 */
#include "bench_pictures.h"

#include <gif_lib.h>

#include <fstream>

#include "giflib_codec.h"
#include "picture/picture.h"
#include "platform/display.h"
#include "sample_pictures.h"

namespace bench {

using namespace sample_pictures;

std::vector<BenchPicture> make_bench_pictures(const std::filesystem::path& folder) {
  struct Kind {
    const char* name;
    int width;
    int height;
    bool interlaced;
    std::vector<std::uint8_t> pixels;
  };
  const Kind kinds[] = {
      {"photo.gif", 320, 200, false, photo_like(320, 200, 1)},
      {"noisy.gif", 320, 200, false, noisy(320, 200, 2)},
      {"flat.gif", 320, 200, false, flat(320, 200)},
      {"interlaced.gif", 320, 200, true, photo_like(320, 200, 3)},
      {"large.gif", 1280, 960, false, photo_like(1280, 960, 4)},
  };
  std::vector<BenchPicture> made;
  for (const Kind& kind : kinds) {
    giflib_codec::GifPicture picture;
    picture.screen_width = kind.width;
    picture.screen_height = kind.height;
    picture.global_table = colour_ramp(256);
    picture.images.push_back(image_of(0, 0, kind.width, kind.height, kind.pixels, kind.interlaced));
    const auto bytes = giflib_codec::encode(picture);
    std::ofstream out(folder / kind.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Widened before the multiplication, so the area is computed in 64 bits: the large picture
    // gives 1280 × 960 = 1228800.
    made.push_back({kind.name, static_cast<std::uint64_t>(kind.width) * kind.height});
  }
  return made;
}

BenchMachine::BenchMachine() {
  // The machine holds on to this host, so the host is made first, and bind then gives it the way
  // back to the machine. The host is also declared first, so it is destroyed last.
  host = std::make_unique<hosts::headless::ScriptHost>(std::deque<recording::ScriptEvent>{},
                                                       hosts::headless::ScriptOptions{});
  machine = std::make_unique<platform::Machine>(*host);
  host->bind(*machine);
  platform::set_graphics_mode(*machine);
}

}  // namespace bench

extern "C" __attribute__((noinline)) void bench_run_ours(platform::Machine* m, const char* path,
                                                         int times) {
  for (int i = 0; i < times; ++i) {
    // A new string on each pass, so the loader starts from the same path whatever it does with its
    // argument.
    std::string name = path;
    picture::show_picture(*m, name, 0);
  }
}

extern "C" __attribute__((noinline)) int bench_run_giflib(const char* path, int times) {
  int images = 0;
  for (int i = 0; i < times; ++i) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    // A file that does not open ends the run with -1 and drops the count so far. One that opens
    // but fails to decode just adds no images.
    if (gif == nullptr) return -1;
    if (DGifSlurp(gif) == GIF_OK) images += gif->ImageCount;
    DGifCloseFile(gif, &error);
  }
  return images;
}
