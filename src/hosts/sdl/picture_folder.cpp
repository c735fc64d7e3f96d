#include "hosts/sdl/picture_folder.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace hosts::sdl {

namespace fs = std::filesystem;

namespace {

// ASCII letters alike in either case; the marker's name is plain ASCII.
bool is_marker_name(std::string_view name) {
  const std::string_view marker = marker_picture;
  return std::equal(name.begin(), name.end(), marker.begin(), marker.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

}  // namespace

fs::path path_from_utf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

bool holds_pictures(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_regular_file(folder / marker_picture, ec)) return true;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_marker_name(utf8_of(it->path().filename())) && it->is_regular_file(ec)) {
      return true;
    }
  }
  return false;
}

PictureFolderChoice choose_picture_folder(const std::string& given, const fs::path& current,
                                          const fs::path& executable_dir,
                                          const fs::path& installed) {
  PictureFolderChoice choice;
  if (!given.empty()) {
    choice.folder = path_from_utf8(given);
    choice.looked.push_back(choice.folder);
    choice.found = holds_pictures(choice.folder);
    return choice;
  }
  std::vector<fs::path> candidates{current};
  if (!executable_dir.empty()) {
    candidates.push_back(executable_dir / "pictures");
    if (!installed.empty()) candidates.push_back((executable_dir / installed).lexically_normal());
  }
  for (const fs::path& folder : candidates) {
    choice.looked.push_back(folder);
    if (holds_pictures(folder)) {
      choice.folder = folder;
      choice.found = true;
      return choice;
    }
  }
  choice.folder = current;
  return choice;
}

std::string looked_line(const PictureFolderChoice& choice) {
  std::string line = std::string("no pictures: ") + marker_picture + " is in none of ";
  for (std::size_t i = 0; i < choice.looked.size(); ++i) {
    if (i > 0) line += ", ";
    line += utf8_of(choice.looked[i]);
  }
  return line;
}

}  // namespace hosts::sdl
