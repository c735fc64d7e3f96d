#pragma once
// The benchmark's pictures, made at run time with giflib's encoder, and the
// two ways of reading one: our loader onto a headless machine, and giflib's
// DGifSlurp into memory.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/script_host.h"
#include "platform/machine.h"

namespace bench {

struct BenchPicture {
  std::string name;      // file name in the benchmark's folder
  std::uint64_t pixels;  // pixels decoded: the images' areas
};

// Writes the pictures into `folder`: photo-like, noisy, flat with long
// runs, interlaced, and one far larger than the screen.
std::vector<BenchPicture> make_bench_pictures(const std::filesystem::path& folder);

// A machine on the headless host with no trace, already in the graphics
// mode as the game's screen always is.
struct BenchMachine {
  BenchMachine();
  std::unique_ptr<hosts::headless::ScriptHost> host;
  std::unique_ptr<platform::Machine> machine;
};

}  // namespace bench

// The measured calls, with C names that callgrind can be told to count.
extern "C" void bench_run_ours(platform::Machine* m, const char* path, int times);
extern "C" int bench_run_giflib(const char* path, int times);
