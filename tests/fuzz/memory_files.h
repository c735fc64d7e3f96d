#pragma once
// An in-memory file system for the fuzz targets and the picture benchmark:
// a program built with memory_files.cpp answers the platform's three file
// calls (open, read, close) from files put here, so that an input is shown
// without a write, an open or a read of the disk. A name not put here is not
// found. It stands in for the system's file access of the whole program;
// the letter-case rule of names is the real file system's, not kept here.

#include <cstddef>
#include <cstdint>
#include <string>

namespace memory_files {

// Holds `size` bytes at `data` (not copied: they must outlive the reads) as
// the file `name`, replacing any file of that name.
void put(const std::string& name, const std::uint8_t* data, std::size_t size);

// Files still open: a program that opens a file once per call should end
// each call with none.
int open_count();

}  // namespace memory_files
