// Our loader against giflib's DGifSlurp on the same pictures, in one run.
// Per picture: each decoder alone, and both in turn in the same iterations,
// whose counters give the time ratio on a machine whatever else it runs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_pictures.h"

namespace {

using Clock = std::chrono::steady_clock;

void run_ours(benchmark::State& state, const std::string& path, std::uint64_t pixels) {
  // Built before the loop, so setting up the machine is not part of the measured time.
  bench::BenchMachine bm;
  for (auto _ : state) bench_run_ours(bm.machine.get(), path.c_str(), 1);
  // Items are pixels here, so the items per second in the report are pixels per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
}

void run_giflib(benchmark::State& state, const std::string& path, std::uint64_t pixels) {
  for (auto _ : state) benchmark::DoNotOptimize(bench_run_giflib(path.c_str(), 1));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
}

void run_both(benchmark::State& state, const std::string& path, std::uint64_t pixels) {
  bench::BenchMachine bm;
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    // Three clock readings bound two intervals that share t1. Each iteration runs both decoders
    // back to back, so a slow spell of the machine tends to burden both sums alike.
    const auto t0 = Clock::now();
    bench_run_ours(bm.machine.get(), path.c_str(), 1);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(bench_run_giflib(path.c_str(), 1));
    const auto t2 = Clock::now();
    ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
    theirs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  // All pixels decoded by one loader: 10 iterations of a 320 by 200 picture make 640000, so
  // 1280000 ns in total reads as 2 ns per pixel.
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(pixels);
  state.counters["ours_ns_px"] = ours / n;
  state.counters["giflib_ns_px"] = theirs / n;
  // Above 1 our loader is the faster one.
  state.counters["giflib/ours"] = theirs / ours;
}

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp writes over the six X's in place, so the pattern must be a writable string and holds
  // the real folder name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "voldram-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  for (const auto& p : bench::make_bench_pictures(folder)) {
    const std::string path = (folder / p.name).string();
    const std::string stem = std::filesystem::path(p.name).stem().string();
    // The lambdas below run only after this loop has ended, so they capture copies of the path and
    // the pixel count, not references to p.
    const std::uint64_t pixels = p.pixels;
    benchmark::RegisterBenchmark(("ours/" + stem).c_str(),
                                 [=](benchmark::State& s) { run_ours(s, path, pixels); });
    benchmark::RegisterBenchmark(("giflib/" + stem).c_str(),
                                 [=](benchmark::State& s) { run_giflib(s, path, pixels); });
    benchmark::RegisterBenchmark(("both/" + stem).c_str(),
                                 [=](benchmark::State& s) { run_both(s, path, pixels); });
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The benchmarks read the files while they run, so the folder can go only now.
  std::filesystem::remove_all(folder);
  return 0;
}
