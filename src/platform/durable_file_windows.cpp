#include "platform/durable_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

namespace platform {

namespace {

HANDLE handle_of(std::FILE* file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

}  // namespace

bool make_durable(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  return FlushFileBuffers(handle_of(file)) != 0;
}

bool lock_file(std::FILE* file) {
  // One byte far past any recording's end: Windows locks keep others from
  // the bytes they cover, and a reader of the file must still read it all.
  OVERLAPPED beyond{};
  beyond.Offset = 0;
  beyond.OffsetHigh = 0x7FFFFFFF;
  return LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &beyond) != 0;
}

std::FILE* open_path(const std::filesystem::path& path, const char* mode, bool exclusive) {
  if (!exclusive) {
    std::wstring wide;
    for (const char* c = mode; *c; ++c) wide += static_cast<wchar_t>(*c);
    return _wfopen(path.c_str(), wide.c_str());
  }
  // Shared for deleting too: an empty game's file is removed while the
  // game that made it still has it open.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (!file) _close(fd);
  return file;
}

bool cut_file(std::FILE* file, std::uintmax_t size) {
  return std::fflush(file) == 0 && _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

}  // namespace platform
