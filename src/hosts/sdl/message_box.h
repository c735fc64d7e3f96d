#pragma once
// Why the game stopped or cannot start, shown where the player looks: a
// program started from a desktop menu or Explorer has no terminal, so its
// standard error line is also shown in a message box.

#include <string>
#include <string_view>

namespace hosts::sdl {

// The environment variable that keeps every box closed (for tests, which
// read standard error instead).
inline constexpr const char* no_message_box_variable = "VOLDRAM_NO_MESSAGE_BOX";

// True where standard error is no terminal and no box is asked away.
bool wants_message_box();

// An error box titled `title` with `text`, when wants_message_box(); returns
// when the player closes it, true when a box was shown. Works before SDL is
// started and after it ends.
bool show_error_box(std::string_view title, std::string_view text);

// The same as an information box.
bool show_info_box(std::string_view title, std::string_view text);

// A failure's line on standard error ("voldram: ..."), and where no
// terminal shows it, the same line without the program's name in an error
// box titled `title`.
void report_failure(std::string_view title, std::string_view line);

// `line` without the "voldram: " it starts with, for a box's text.
std::string_view without_program_name(std::string_view line);

// The box after the fatal error report: the game's own words, then in the
// player's which file is damaged and what to do about it.
std::string stopped_text(std::string_view report);

// The boxes' titles; the text is the line of standard error, without the
// program's name ("intro1.gif: Illegal function call (error 5)").
inline constexpr std::string_view stopped_title = "Voldram stopped";
inline constexpr std::string_view no_pictures_title = "Voldram: no pictures";
inline constexpr std::string_view cannot_start_title = "Voldram cannot start";
inline constexpr std::string_view flashing_title = "Voldram: flashing";
inline constexpr std::string_view not_saved_title = "Voldram: not saved";
inline constexpr std::string_view narration_title = "Voldram: narration";

}  // namespace hosts::sdl
