#pragma once
// The window program's settings, kept between runs in a small text file in
// the user's configuration folder (system_config_folder: XDG on Linux, the
// application data folder on Windows), as the page keeps its own switch in
// the browser.

#include <filesystem>
#include <string>
#include <string_view>

namespace hosts::sdl {

struct Settings {
  bool calm = false;    // reduced flashing (F9, --calm for one run)
  bool warned = false;  // the flashing warning has been shown once
};

// "key=value" lines; unknown keys and other lines are passed over, so that
// an older program reads a newer file.
Settings parse_settings(std::string_view text);
std::string settings_text(const Settings& settings);

// The file in `config` (the system's configuration folder); empty when that
// is not known.
std::filesystem::path settings_path(const std::filesystem::path& config);

// A missing or unreadable file gives the defaults.
Settings load_settings(const std::filesystem::path& path);

// Writes the file, its folder made first; false, with the reason in `error`.
bool save_settings(const std::filesystem::path& path, const Settings& settings, std::string& error);

// What the window's title says after F9.
std::string_view calm_note(bool calm);

// The first start's warning, in the title and (without a terminal) a box.
inline constexpr std::string_view flashing_warning =
    "The final stage flashes the whole screen in bright colours. "
    "Press F9 in the game to reduce flashing.";
inline constexpr std::string_view flashing_note = "flashing ahead: F9 reduces it";
// Over the picture until the player presses a key: only then is it known seen.
inline constexpr std::string_view flashing_held_note =
    "Flashing ahead: the final stage flashes the whole screen in bright colours. "
    "F9 reduces flashing. Press a key to go on.";

}  // namespace hosts::sdl
