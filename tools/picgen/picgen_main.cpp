// voldram-picgen OUTDIR: draws the game's 35 pictures into OUTDIR.
// voldram-picgen --night-pack OUTDIR: draws the example picture pack there.

#include <cstdio>
#include <string_view>

#include "pictures.h"

int main(int argc, char** argv) {
  const bool pack = argc == 3 && std::string_view(argv[1]) == "--night-pack";
  if (argc != 2 && !pack) {
    std::fprintf(stderr, "usage: voldram-picgen [--night-pack] OUTDIR\n");
    return 2;
  }
  const auto errors = pack ? picgen::write_night_pack(argv[2]) : picgen::write_all(argv[1]);
  for (const std::string& e : errors) std::fprintf(stderr, "voldram-picgen: %s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}
