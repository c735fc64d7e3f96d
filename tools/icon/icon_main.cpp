// voldram-icon [--source FILE] [--hicolor DIR] [--ico FILE] [--web DIR] [--name NAME]
// Draws the game's icon and writes it as a C++ source with the window's icon
// (64x64 RGBA), as PNG files in DIR/NxN/apps/NAME.png for the hicolor sizes,
// as an ICO file holding PNG images, and as the web app's icons (192 and 512
// pixels, and a maskable 512) in the web DIR. The PNG forms need libpng.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icon_art.h"
#include "icon_files.h"

namespace {

constexpr int kWindowIconSize = 64;
constexpr int kHicolorSizes[] = {16, 32, 48, 64, 128, 256};

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "voldram-icon: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, hicolor, ico, web, name = "voldram";
  if (argc % 2 == 0) {
    std::fprintf(
        stderr,
        "usage: voldram-icon [--source FILE] [--hicolor DIR] [--ico FILE] [--web DIR] [--name "
        "NAME]\n");
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--source")
      source = argv[i + 1];
    else if (flag == "--hicolor")
      hicolor = argv[i + 1];
    else if (flag == "--ico")
      ico = argv[i + 1];
    else if (flag == "--web")
      web = argv[i + 1];
    else if (flag == "--name")
      name = argv[i + 1];
    else {
      std::fprintf(stderr, "voldram-icon: unknown option %s\n", argv[i]);
      return 2;
    }
  }

  bool ok = true;
  if (!source.empty())
    ok = write_file(source, icon::window_icon_source(icon::draw_icon(kWindowIconSize))) && ok;
  if (hicolor.empty() && ico.empty() && web.empty()) return ok ? 0 : 1;
  if (!icon::can_write_png) {
    std::printf("voldram-icon: built without libpng, no PNG or ICO icons written\n");
    return ok ? 0 : 1;
  }
  std::vector<std::string> pngs;
  for (const int size : kHicolorSizes) {
    pngs.push_back(icon::png_bytes(icon::draw_icon(size)));
    if (pngs.back().empty()) {
      std::fprintf(stderr, "voldram-icon: cannot encode the %dx%d icon\n", size, size);
      return 1;
    }
    if (!hicolor.empty()) {
      const std::string dim = std::to_string(size) + "x" + std::to_string(size);
      ok = write_file(std::filesystem::path(hicolor) / dim / "apps" / (name + ".png"),
                      pngs.back()) &&
           ok;
    }
  }
  if (!ico.empty()) ok = write_file(ico, icon::ico_bytes(kHicolorSizes, pngs)) && ok;
  if (!web.empty()) {
    const std::filesystem::path dir(web);
    const std::pair<const char*, icon::Image> forms[] = {
        {"icon-192.png", icon::draw_icon(192)},
        {"icon-512.png", icon::enlarged(icon::draw_icon(256), 2)},
        {"icon-maskable-512.png", icon::maskable_icon(512)},
    };
    for (const auto& [file, image] : forms) {
      const std::string png = icon::png_bytes(image);
      ok = !png.empty() && write_file(dir / file, png) && ok;
    }
  }
  return ok ? 0 : 1;
}
