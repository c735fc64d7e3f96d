/*
 * Answers the platform's open, read and close calls from a table of named byte ranges, where a
 * descriptor is the index of a slot holding its own read position.
 */
#include "memory_files.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/program_end.h"

namespace memory_files {

namespace {

struct Held {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

struct Open {
  Held file;
  // Stays at or below file.size, so the subtraction in read_host_file cannot wrap.
  std::size_t pos = 0;
  bool in_use = false;
};

// The one file system of the program, as the disk is one: the platform's
// calls take no record of it.
struct Files {
  // The transparent std::less<> lets open_host_file look up a string_view without building a
  // string.
  std::map<std::string, Held, std::less<>> held;
  std::vector<Open> open;  // by descriptor
};

Files& files() {
  static Files all;
  return all;
}

}  // namespace

void put(const std::string& name, const std::uint8_t* data, std::size_t size) {
  files().held[name] = Held{data, size};
}

int open_count() {
  int n = 0;
  for (const Open& o : files().open) n += o.in_use ? 1 : 0;
  return n;
}

}  // namespace memory_files

namespace platform {

int open_host_file(std::string_view name, HostFile& file) {
  memory_files::Files& all = memory_files::files();
  const auto found = all.held.find(name);
  if (found == all.held.end()) return error_file_not_found;
  // Takes the lowest free slot: with 0 and 2 in use, the next descriptor is 1.
  std::size_t slot = 0;
  while (slot < all.open.size() && all.open[slot].in_use) ++slot;
  if (slot == all.open.size()) all.open.emplace_back();
  // The slot copies the pointer and size, so a later put under this name leaves an open file's
  // view unchanged.
  all.open[slot] = memory_files::Open{found->second, 0, true};
  file = static_cast<HostFile>(slot);
  return 0;
}

// A negative descriptor is ignored; one past the slots throws from at().
void close_host_file(HostFile file) {
  if (file >= 0) memory_files::files().open.at(static_cast<std::size_t>(file)).in_use = false;
}

std::ptrdiff_t read_host_file(HostFile file, std::uint8_t* out, std::size_t count,
                              int& /*failure*/) {
  memory_files::Open& o = memory_files::files().open.at(static_cast<std::size_t>(file));
  // With 10 bytes held and pos 8, a count of 4 gives 2, then 0 at the end.
  const std::size_t n = std::min(count, o.file.size - o.pos);
  if (n > 0) std::memcpy(out, o.file.data + o.pos, n);
  o.pos += n;
  return static_cast<std::ptrdiff_t>(n);
}

}  // namespace platform
