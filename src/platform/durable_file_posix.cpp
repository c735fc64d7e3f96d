/*
 * Gives C streams durability, locking, exclusive creation and truncation through their POSIX
 * descriptors.
 */
#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

bool make_durable(std::FILE* file) {
  // fsync covers what the kernel holds, so the stream's buffer must be flushed first.
  if (std::fflush(file) != 0) return false;
  return fsync(fileno(file)) == 0;
}

bool lock_file(std::FILE* file) { return flock(fileno(file), LOCK_EX | LOCK_NB) == 0; }

std::FILE* open_path(const std::filesystem::path& path, const char* mode, bool exclusive) {
  if (!exclusive) return std::fopen(path.c_str(), mode);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, mode);
  // Without a stream nothing else owns the descriptor, so it is closed here.
  if (!file) close(fd);
  return file;
}

bool cut_file(std::FILE* file, std::uintmax_t size) {
  return std::fflush(file) == 0 && ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

}  // namespace platform
