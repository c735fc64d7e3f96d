// voldram-picgen OUTDIR: draws the game's 35 pictures into OUTDIR.

#include <cstdio>

#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: voldram-picgen OUTDIR\n");
    return 2;
  }
  const auto errors = picgen::write_all(argv[1]);
  for (const std::string& e : errors) std::fprintf(stderr, "voldram-picgen: %s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}
