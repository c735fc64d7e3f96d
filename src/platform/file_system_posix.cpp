/*
 * Opens, reads and closes plain files through POSIX descriptors, turning errno values into the
 * program's own error codes. An open first tries the name exactly as given; only when the system
 * reports it missing is its directory searched for the same name in other letter case, and that
 * spelling is opened instead. Reads go straight to the descriptor without a buffer, so a call may
 * bring fewer bytes than asked for.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/program_end.h"

namespace platform {

namespace {

// Several system errors share one program code, and one not listed becomes error_device_io.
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

// "PICS/a.gif" gives "PICS", "a.gif" and "PICS/"; "/a.gif" keeps "/" as its directory, since
// cutting at the slash would leave it empty.
SplitName split_name(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(name), ""};
  return {slash == 0 ? std::string("/") : std::string(name.substr(0, slash)),
          std::string(name.substr(slash + 1)), std::string(name.substr(0, slash + 1))};
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds only A to Z; other bytes, such as those of UTF-8 letters, must match exactly.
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
    // Of several matches the lowest in byte order wins ("A.GIF" before "a.gif"), so the choice
    // does not depend on the order readdir gives.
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
int open_exact(HostFile& file, const std::string& path, int& host_error) {
  // Non-blocking, so that a pipe of that name cannot stall the game.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    host_error = errno;
    return error_code_of(host_error);
  }
  struct stat info {};
  // Asking the open descriptor, not the path, checks the very file that will be read. Directories,
  // pipes and devices are turned away.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    // Zero tells open_host_file that this is not a missing name, so it does not search for another
    // spelling.
    host_error = 0;
    return error_path_file_access;
  }
  file = fd;
  return 0;
}

}  // namespace

int open_host_file(std::string_view name, HostFile& file) {
  const std::string path(name);
  int host_error = 0;
  const int code = open_exact(file, path, host_error);
  if (code == 0 || host_error != ENOENT) return code;

  // The name in another letter case, in its own directory only.
  const SplitName split = split_name(name);
  // ENOENT also comes when the directory itself is missing, so this tells the two cases apart.
  if (!is_directory(split.directory)) return error_path_not_found;
  const auto other = find_other_case(split.directory, split.base);
  if (!other) return error_file_not_found;
  // The prefix is put back as the caller wrote it, and a bare name gets no "./".
  return open_exact(file, split.prefix + *other, host_error);
}

void close_host_file(HostFile file) {
  if (file >= 0) close(static_cast<int>(file));
}

std::ptrdiff_t read_host_file(HostFile file, std::uint8_t* out, std::size_t count, int& failure) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(file), out, count);
    if (got >= 0) return got;
    // A signal came before any byte was read, so the same read is simply tried again.
    if (errno == EINTR) continue;
    failure = error_code_of(errno);
    return -1;
  }
}

}  // namespace platform
