// Builds without libpng write no PNG.
#include "icon_files.h"

namespace icon {

const bool can_write_png = false;

std::string png_bytes(const Image&) { return {}; }

}  // namespace icon
