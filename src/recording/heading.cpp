#include "recording/heading.h"

#include <array>
#include <cctype>

namespace recording {

std::string recording_heading(const std::tm& local, std::string_view place, bool calm) {
  std::array<char, 32> date{};
  std::strftime(date.data(), date.size(), "%Y-%m-%d %H:%M:%S", &local);
  std::string text = "Voldram " VOLDRAM_VERSION " recording, made ";
  if (!place.empty()) text += std::string(place) + " ";
  text += date.data();
  if (calm) text += calm_heading;
  return text;
}

std::string picture_lines(const PicturesPlayed& played) {
  std::string lines;
  if (!played.pictures.empty()) lines += "# pictures " + played.pictures + "\n";
  if (!played.pack.empty()) lines += "# pack " + played.pack + "\n";
  return lines;
}

PicturesPlayed read_pictures_played(std::string_view text) {
  PicturesPlayed played;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("# pictures ")) {
      played.pictures = std::string(line.substr(11));
    } else if (line.starts_with("# pack ")) {
      played.pack = std::string(line.substr(7));
    } else if (!line.empty() && !line.starts_with("#") && !line.starts_with("format ")) {
      break;  // the first event
    }
  }
  return played;
}

int stage_of_picture(std::string_view name) {
  if (name == "endbatt.gif") return 4;
  if (name.size() == 11 && name.starts_with("battle") && name.ends_with(".gif") && name[6] >= '1' &&
      name[6] <= '9') {
    return name[6] - '0';
  }
  return 0;
}

std::string heading_began(std::string_view first_line) {
  const auto digits = [&](std::size_t at) {
    return at + 2 <= first_line.size() &&
           std::isdigit(static_cast<unsigned char>(first_line[at])) &&
           std::isdigit(static_cast<unsigned char>(first_line[at + 1]));
  };
  // "HH:MM:SS", as recording_heading writes it.
  for (std::size_t at = 0; at + 8 <= first_line.size(); ++at) {
    if (digits(at) && first_line[at + 2] == ':' && digits(at + 3) && first_line[at + 5] == ':' &&
        digits(at + 6)) {
      return std::string(first_line.substr(at, 5));
    }
  }
  return "";
}

}  // namespace recording
