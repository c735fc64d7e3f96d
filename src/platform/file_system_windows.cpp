#include "platform/file_system.h"

#include <windows.h>

#include <string>

#include "platform/program_end.h"

namespace platform {

namespace {

int error_code_of(DWORD host_error) {
  switch (host_error) {
    case ERROR_FILE_NOT_FOUND: return error_file_not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return error_path_not_found;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_NO_UNICODE_TRANSLATION: return error_bad_file_name;
    case ERROR_ACCESS_DENIED:
    case ERROR_TOO_MANY_OPEN_FILES: return error_path_file_access;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return error_permission_denied;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return error_device_unavailable;
    case ERROR_NOT_READY: return error_disk_not_ready;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT: return error_disk_media;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return error_out_of_memory;
    default: return error_device_io;
  }
}

// The game's names are UTF-8; the system's are UTF-16.
bool to_wide(std::string_view name, std::wstring& wide) {
  const int size = static_cast<int>(name.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(),
                             length) == length;
}

HANDLE handle_of(HostFile file) { return reinterpret_cast<HANDLE>(file); }

// A part of a path longer than any of the system's file systems holds,
// which some of them report as a missing file.
bool overlong_part(const std::wstring& path) {
  constexpr std::size_t longest = 255;
  std::size_t run = 0;
  for (const wchar_t c : path) {
    run = (c == L'/' || c == L'\\') ? 0 : run + 1;
    if (run > longest) return true;
  }
  return false;
}

}  // namespace

// Windows matches names without regard to letter case by itself.
int open_host_file(std::string_view name, HostFile& file) {
  std::wstring wide;
  if (!to_wide(name, wide) || overlong_part(wide)) return error_bad_file_name;
  // A handle reads bytes as they are: no text mode, where a 0x1A byte would
  // end the file.
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return error_code_of(GetLastError());
  // Device names such as CON or NUL open as devices, not as files.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return error_path_file_access;
  }
  file = reinterpret_cast<HostFile>(h);
  return 0;
}

void close_host_file(HostFile file) {
  if (file != no_host_file) CloseHandle(handle_of(file));
}

std::ptrdiff_t read_host_file(HostFile file, std::uint8_t* out, std::size_t count, int& failure) {
  const DWORD ask = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD got = 0;
  if (ReadFile(handle_of(file), out, ask, &got, nullptr)) return static_cast<std::ptrdiff_t>(got);
  const DWORD error = GetLastError();
  if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
  failure = error_code_of(error);
  return -1;
}

}  // namespace platform
