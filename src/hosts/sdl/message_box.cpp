#include "hosts/sdl/message_box.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/sdl/system.h"

namespace hosts::sdl {

bool wants_message_box() {
  const char* off = std::getenv(no_message_box_variable);
  if (off != nullptr && *off != '\0') return false;
  return !stderr_is_terminal();
}

namespace {

bool show_box(BoxKind kind, std::string_view title, std::string_view text) {
  if (!wants_message_box()) return false;
  // Fails at once where there is no display to show it on: standard error
  // has said it already.
  return show_system_box(kind, title, text);
}

}  // namespace

bool show_error_box(std::string_view title, std::string_view text) {
  return show_box(BoxKind::error, title, text);
}

bool show_info_box(std::string_view title, std::string_view text) {
  return show_box(BoxKind::info, title, text);
}

std::string_view without_program_name(std::string_view line) {
  constexpr std::string_view name = "voldram: ";
  return line.starts_with(name) ? line.substr(name.size()) : line;
}

void report_failure(std::string_view title, std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  show_error_box(title, without_program_name(line));
}

void report_start_failure(std::string_view line) { report_failure(cannot_start_title, line); }

std::string stopped_text(std::string_view report) {
  // The fatal report names the picture it was reading before its words.
  const std::size_t colon = report.find(": ");
  std::string file(report.substr(0, colon == std::string_view::npos ? 0 : colon));
  std::string lower = file;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string text(report);
  if (lower.ends_with(".gif")) {
    text += "\n\nThe picture " + file +
            " is damaged, or is not one of the game's. Unpack or install the game again (or put "
            "the picture pack right, if one is in use), or run voldram --check-pictures FOLDER "
            "to see which of a folder's pictures the game can read.";
  } else {
    text +=
        "\n\nThe game stopped on an error of its own. Start it again; if it stops here "
        "again, unpack or install it again.";
  }
  return text;
}

}  // namespace hosts::sdl
