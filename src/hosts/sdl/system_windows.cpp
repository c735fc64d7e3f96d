#include "hosts/sdl/system.h"

#include <SDL.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

// After windows.h, which it needs.
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/sdl/message_box.h"

namespace hosts::sdl {

std::FILE* create_file(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"wb"); }

std::tm local_time(std::time_t seconds) {
  std::tm local{};
  localtime_s(&local, &seconds);
  return local;
}

QuietStderr::QuietStderr() : saved(_dup(2)) {
  const int null = _open("NUL", _O_WRONLY);
  if (null >= 0) {
    _dup2(null, 2);
    _close(null);
  }
}

QuietStderr::~QuietStderr() {
  if (saved >= 0) {
    _dup2(saved, 2);
    _close(saved);
  }
}

// The system's own exit would first wind down every library, which under
// Wine can outlast the patience of its server: it then kills the process,
// and the exit status is lost. Terminating skips that, keeping the status.
void end_process_now(int status) {
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::_Exit(status);
}

namespace {

// One of the user's folders the system names (CSIDL_*); empty when it has none.
std::filesystem::path known_folder(int folder) {
  std::array<wchar_t, MAX_PATH> path{};
  if (SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path.data()) != S_OK) {
    return {};
  }
  return std::filesystem::path(path.data());
}

}  // namespace

std::filesystem::path system_pictures_folder() { return known_folder(CSIDL_MYPICTURES); }

std::filesystem::path system_config_folder() { return known_folder(CSIDL_APPDATA); }

// The game is the unpacked zip: its pictures are beside it or nowhere.
std::filesystem::path installed_pictures(std::string_view /*from_bin*/) { return {}; }

std::string_view no_pictures_advice() {
  return "Unpack the whole zip, its pictures folder with it, and start voldram.exe from the "
         "unpacked folder.";
}

std::filesystem::path kept_games_folder() {
  const std::filesystem::path local = known_folder(CSIDL_LOCAL_APPDATA);
  return local.empty() ? local : local / "voldram";
}

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

// Windows has no file size limit of a process's: a full disk fails the write.
void let_large_writes_fail() {}

// A GUI program started by double-click has no standard error at all; one
// started from a command line that catches its output has a file or a pipe,
// or a console. A character device that is no console is NUL, read by nobody.
bool stderr_is_terminal() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  switch (GetFileType(err)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE: return true;
    case FILE_TYPE_CHAR: return GetConsoleMode(err, &mode) != 0;
    default: return false;
  }
}

// A GUI program started by double-click or from the Start menu has no
// standard output; one started with it redirected has a file or a pipe.
bool stdout_is_read() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  switch (GetFileType(out)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE: return true;
    case FILE_TYPE_CHAR: return GetConsoleMode(out, &mode) != 0;
    default: return false;
  }
}

std::string_view narration_advice() {
  return "To hear it, start the game from a command prompt that a screen reader reads (NVDA, "
         "Narrator), through a pipe: voldram.exe --narrate | more";
}

void show_program_text(std::string_view text, bool error, std::string_view box_text) {
  std::FILE* out = error ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  // A GUI program's streams lead nowhere when it was not started with them
  // redirected, so the player would see nothing at all.
  if (GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE) != nullptr) return;
  const char* off = std::getenv(no_message_box_variable);
  if (off != nullptr && *off != '\0') return;
  show_system_box(error ? BoxKind::error : BoxKind::info, "Voldram",
                  without_program_name(box_text.empty() ? text : box_text));
}

namespace {

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(0, length)), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
  return out;
}

}  // namespace

// The system's own box, which every Windows has, in its fonts.
bool show_system_box(BoxKind kind, std::string_view title, std::string_view text) {
  const UINT icon = kind == BoxKind::error ? MB_ICONERROR : MB_ICONINFORMATION;
  return MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(),
                     MB_OK | MB_SETFOREGROUND | icon) != 0;
}

}  // namespace hosts::sdl
