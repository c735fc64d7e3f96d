#include "hosts/sdl/settings.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace hosts::sdl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view calm_key = "reduced-flashing";
constexpr std::string_view warned_key = "flashing-warning-shown";

bool is_yes(std::string_view value) { return value == "yes"; }

}  // namespace

Settings parse_settings(std::string_view text) {
  Settings settings;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == calm_key) settings.calm = is_yes(value);
    if (key == warned_key) settings.warned = is_yes(value);
  }
  return settings;
}

std::string settings_text(const Settings& settings) {
  auto yes_no = [](bool b) { return b ? "yes" : "no"; };
  return "# Voldram's settings: F9 in the game switches reduced flashing.\n" +
         std::string(calm_key) + "=" + yes_no(settings.calm) + "\n" + std::string(warned_key) +
         "=" + yes_no(settings.warned) + "\n";
}

fs::path settings_path(const fs::path& config) {
  return config.empty() ? fs::path() : config / "voldram" / "settings.ini";
}

Settings load_settings(const fs::path& path) {
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return parse_settings(text.str());
}

bool save_settings(const fs::path& path, const Settings& settings, std::string& error) {
  if (path.empty()) {
    error = "no configuration folder is known";
    return false;
  }
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << settings_text(settings);
  out.close();
  if (!out) {
    error = errno != 0 ? std::generic_category().message(errno) : "cannot write the file";
    return false;
  }
  return true;
}

std::string_view calm_note(bool calm) {
  return calm ? "reduced flashing on (F9)" : "reduced flashing off (F9)";
}

}  // namespace hosts::sdl
