// The benchmark's helper for callgrind: makes the pictures, or reads one
// picture a number of times with our loader or with giflib.
//   picture-count make FOLDER        prints "name pixels" per picture
//   picture-count ours FILE TIMES
//   picture-count giflib FILE TIMES

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_pictures.h"

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "make" && argc == 3) {
    for (const auto& p : bench::make_bench_pictures(argv[2])) {
      std::printf("%s %llu\n", p.name.c_str(), static_cast<unsigned long long>(p.pixels));
    }
    return 0;
  }
  if ((what == "ours" || what == "giflib") && argc == 4) {
    const int times = std::atoi(argv[3]);
    if (what == "ours") {
      bench::BenchMachine bm;
      bench_run_ours(bm.machine.get(), argv[2], times);
    } else if (bench_run_giflib(argv[2], times) < 0) {
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: picture-count make FOLDER | ours FILE TIMES | giflib FILE TIMES\n");
  return 2;
}
