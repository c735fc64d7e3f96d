#include "platform/files.h"

#include <algorithm>
#include <new>

#include "platform/file_system.h"
#include "platform/host.h"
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

// Appends what the host gives to the buffer, up to its end. False when
// nothing more came: the end of the file, or a failure recorded in `failure`.
bool take_from_host(InputFile& file) {
  int failure = 0;
  const std::ptrdiff_t got = read_host_file(file.descriptor, file.buffer.get() + file.filled,
                                            file_buffer_size - file.filled, failure);
  if (got > 0) {
    file.filled += static_cast<std::size_t>(got);
    return true;
  }
  if (got < 0) file.failure = failure;
  file.host_end = true;
  return false;
}

// A name without a folder part, so that it stays inside the folder it is
// looked up in.
bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos;
}

// Opens `path`, which ends in `name`, after the test of `name` alone: a
// folder given by the player may hold what a file name may not.
int open_named(InputFile& file, std::string_view name, std::string_view path) {
  close_input_file(file);
  file.next = 0;
  file.filled = 0;
  file.buffer_offset = 0;
  file.host_end = false;
  file.failure = 0;
  file.end_reached = false;
  if (name.empty() || bad_file_name(name)) return error_bad_file_name;
  if (!file.buffer) {
    file.buffer.reset(new (std::nothrow) std::uint8_t[file_buffer_size]);
    if (!file.buffer) return error_out_of_memory;
  }
  return open_host_file(path, file.descriptor);
}

}  // namespace

InputFile::~InputFile() { close_input_file(*this); }

int open_input_file(InputFile& file, std::string_view name) { return open_named(file, name, name); }

int open_input_file(InputFile& file, std::string_view name, std::string_view pack_folder) {
  file.from_pack = false;
  if (!pack_folder.empty() && plain_name(name)) {
    std::string path(pack_folder);
    if (path.back() != '/' && path.back() != '\\') path += '/';
    path += name;
    const int opened = open_named(file, name, path);
    file.from_pack = opened == 0;
    if (opened != error_file_not_found) return opened;
  }
  return open_named(file, name, name);
}

int open_game_file(Host& host, InputFile& file, std::string_view name,
                   std::string_view pack_folder) {
  const int opened = open_input_file(file, name, pack_folder);
  host.file_opened(name, opened);
  return opened;
}

int read_whole_file(std::string_view name, std::string_view pack_folder,
                    const std::function<void(const std::uint8_t*, std::size_t)>& take) {
  InputFile file;
  if (const int opened = open_input_file(file, name, pack_folder); opened != 0) return opened;
  while (refill_input_file(file)) take(file.buffer.get(), file.filled);
  return file.failure;
}

void close_input_file(InputFile& file) {
  close_host_file(file.descriptor);
  file.descriptor = no_host_file;
}

bool refill_input_file(InputFile& file) {
  file.buffer_offset += file.filled;
  file.next = 0;
  file.filled = 0;
  if (file.host_end || file.descriptor == no_host_file) return false;
  return take_from_host(file);
}

void peek_bytes(InputFile& file, std::uint8_t* out, std::size_t count) {
  count = std::min(count, file_buffer_size);
  if (file.filled - file.next < count && !file.host_end && file.descriptor != no_host_file) {
    // Move what is left to the front and top the buffer up behind it.
    const std::size_t left = file.filled - file.next;
    std::memmove(file.buffer.get(), file.buffer.get() + file.next, left);
    file.buffer_offset += file.next;
    file.next = 0;
    file.filled = left;
    while (file.filled < count && take_from_host(file)) {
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
