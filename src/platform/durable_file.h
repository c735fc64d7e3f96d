#pragma once
// What a kept game asks of the operating system beyond the C streams: its
// bytes on the disk before the game waits again, and one writer a file.
// One form per system, durable_file_posix.cpp and durable_file_windows.cpp.

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace platform {

// Flushes the stream and asks the system to put its bytes on the disk
// (fsync, FlushFileBuffers); false when either fails.
bool make_durable(std::FILE* file);

// Takes the system's exclusive lock on the open file, without waiting; the
// lock goes with the file's close or the process's end, a killed one too.
// False when another process holds it, or it cannot be had.
bool lock_file(std::FILE* file);

// Opens the file at `path` (any letters the system allows) with a C stream
// mode ("rb", "r+b"); `exclusive` makes a new file, failing where one is.
std::FILE* open_path(const std::filesystem::path& path, const char* mode, bool exclusive = false);

// Cuts the open file to `size` bytes; false when it cannot.
bool cut_file(std::FILE* file, std::uintmax_t size);

}  // namespace platform
