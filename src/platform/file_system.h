#pragma once
// What the file access asks of the operating system: open a file by name for
// binary reading, read it in sequence, close it. One form per system,
// file_system_posix.cpp and file_system_windows.cpp, picked by the build.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// A descriptor or a handle; -1 when no file is open.
using HostFile = std::intptr_t;
inline constexpr HostFile no_host_file = -1;

// Opens a plain file for reading, with the letter-case rule of
// open_input_file. 0 and the file in `file`, or the error code.
int open_host_file(std::string_view name, HostFile& file);

void close_host_file(HostFile file);

// Reads up to `count` bytes into `out`: how many came, 0 at the end, or -1
// with the error code in `failure`.
std::ptrdiff_t read_host_file(HostFile file, std::uint8_t* out, std::size_t count, int& failure);

}  // namespace platform
