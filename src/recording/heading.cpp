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
