#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "platform/program_end.h"

namespace platform {

namespace {

// Names the old file system refused; a control character cannot reach the
// host at all.
bool bad_file_name(std::string_view name) {
  constexpr std::string_view refused = "\"+,:;<=>[]|";
  return std::any_of(name.begin(), name.end(), [&](char c) {
    return static_cast<unsigned char>(c) < 32 || refused.find(c) != std::string_view::npos;
  });
}

int error_code_of(int host_error) {
  switch (host_error) {
    case ENOENT: return error_file_not_found;
    case ENOTDIR:
    case ELOOP: return error_path_not_found;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return error_bad_file_name;
    case EACCES:
    case EMFILE:
    case ENFILE:
    case EISDIR: return error_path_file_access;
    case EPERM:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return error_permission_denied;
    case ENXIO:
    case ENODEV: return error_device_unavailable;
    case EIO: return error_disk_media;
    case ENOMEM: return error_out_of_memory;
    default: return error_device_io;
  }
}

// The directory of a name ("." for none), the name inside it, and what
// comes before that name in the path.
struct SplitName {
  std::string directory;
  std::string base;
  std::string prefix;
};

SplitName split_name(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(name), ""};
  return {slash == 0 ? std::string("/") : std::string(name.substr(0, slash)),
          std::string(name.substr(slash + 1)), std::string(name.substr(0, slash + 1))};
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The entry of `directory` spelt like `base` but for letter case.
std::optional<std::string> find_other_case(const std::string& directory, const std::string& base) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (!same_ignoring_case(entry_name, base)) continue;
    if (!found || entry_name < *found) found = std::string(entry_name);
  }
  closedir(dir);
  return found;
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// 0 and the descriptor in `file`, or an error code.
int open_exact(InputFile& file, const std::string& path, int& host_error) {
  // Non-blocking, so that a pipe of that name cannot stall the game.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    host_error = errno;
    return error_code_of(host_error);
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    host_error = 0;
    return error_path_file_access;
  }
  file.descriptor = fd;
  return 0;
}

}  // namespace

InputFile::~InputFile() { close_input_file(*this); }

int open_input_file(InputFile& file, std::string_view name) {
  close_input_file(file);
  file.next = 0;
  file.filled = 0;
  file.host_end = false;
  file.failure = 0;
  file.end_reached = false;
  if (name.empty() || bad_file_name(name)) return error_bad_file_name;
  if (!file.buffer) {
    file.buffer.reset(new (std::nothrow) std::uint8_t[file_buffer_size]);
    if (!file.buffer) return error_out_of_memory;
  }
  const std::string path(name);
  int host_error = 0;
  const int code = open_exact(file, path, host_error);
  if (code == 0 || host_error != ENOENT) return code;

  const SplitName split = split_name(name);
  if (!is_directory(split.directory)) return error_path_not_found;
  const auto other = find_other_case(split.directory, split.base);
  if (!other) return error_file_not_found;
  return open_exact(file, split.prefix + *other, host_error);
}

void close_input_file(InputFile& file) {
  if (file.descriptor >= 0) close(file.descriptor);
  file.descriptor = -1;
}

bool refill_input_file(InputFile& file) {
  file.next = 0;
  file.filled = 0;
  if (file.host_end || file.descriptor < 0) return false;
  for (;;) {
    const ssize_t got = read(file.descriptor, file.buffer.get(), file_buffer_size);
    if (got > 0) {
      file.filled = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) file.failure = error_code_of(errno);
    file.host_end = true;
    return false;
  }
}

void peek_bytes(InputFile& file, std::uint8_t* out, std::size_t count) {
  count = std::min(count, file_buffer_size);
  if (file.filled - file.next < count && !file.host_end && file.descriptor >= 0) {
    // Move what is left to the front and top the buffer up behind it.
    const std::size_t left = file.filled - file.next;
    std::memmove(file.buffer.get(), file.buffer.get() + file.next, left);
    file.next = 0;
    file.filled = left;
    while (file.filled < count && !file.host_end) {
      const ssize_t got =
          read(file.descriptor, file.buffer.get() + file.filled, file_buffer_size - file.filled);
      if (got > 0) {
        file.filled += static_cast<std::size_t>(got);
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        if (got < 0) file.failure = error_code_of(errno);
        file.host_end = true;
      }
    }
  }
  const std::size_t have = std::min(count, file.filled - file.next);
  if (have > 0) std::memcpy(out, file.buffer.get() + file.next, have);
  std::memset(out + have, 0, count - have);
}

void read_bytes_slow(InputFile& file, std::uint8_t* out, std::size_t count) {
  if (count == 0) return;
  std::size_t got = 0;
  while (got < count) {
    const std::size_t have = file.filled - file.next;
    if (have == 0) {
      if (!refill_input_file(file)) break;
      continue;
    }
    const std::size_t take = std::min(have, count - got);
    std::memcpy(out + got, file.buffer.get() + file.next, take);
    file.next += take;
    got += take;
  }
  if (got < count) std::memset(out + got, 0, count - got);
  file.end_reached = got < count;
}

}  // namespace platform
