#include "recording/heading.h"

#include <array>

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

}  // namespace recording
