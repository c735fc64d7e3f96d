#include "recording/script.h"

#include <fstream>
#include <system_error>

namespace recording {

std::optional<std::deque<ScriptEvent>> read_script_file(const std::filesystem::path& path,
                                                        ScriptError& error, bool* made_calm) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  const auto refuse = [&error](std::string what) {
    error = ScriptError{0, "", std::move(what)};
    return std::nullopt;
  };
  if (ec || !std::filesystem::exists(status)) return refuse("no such file");
  if (std::filesystem::is_directory(status)) return refuse("a folder, not a recording");
  // A pipe may bring a script; a device (/dev/null, /dev/zero) never does.
  if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_fifo(status)) {
    return refuse("not a plain file, not a recording");
  }
  // A stream opened by path, so that Windows takes names past its code page.
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse("cannot be read");
  const std::string text = read_bounded_script([&in](char* buffer, std::size_t n) {
    in.read(buffer, static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in.gcount());
  });
  return parse_recording(text, error, made_calm);
}

}  // namespace recording
