#pragma once
// The platform's file system, as the picture loader reads it: a file opened
// by name in the current directory and read front to back through a buffer.
// A read past the end yields zeros and raises `end_reached`.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t file_buffer_size = 64 * 1024;

// One file open for reading. Closed by close_input_file or when the record
// goes, so a program that ends in the middle of a read leaves nothing open.
struct InputFile {
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  std::intptr_t descriptor = -1;           // the host's open file (a HostFile), -1 for none
  std::unique_ptr<std::uint8_t[]> buffer;  // file_buffer_size bytes
  std::size_t next = 0;                    // the unread bytes are buffer[next, filled)
  std::uint64_t buffer_offset = 0;         // the file offset of buffer[0]
  std::size_t filled = 0;
  bool host_end = false;     // the host has no more bytes
  int failure = 0;           // error code of a failed host read, 0 if none
  bool end_reached = false;  // the latest read came up short
  bool from_pack = false;    // opened from a picture pack
};

// Opens `name` (a path relative to the current directory, or absolute) in
// binary. When no file of that exact name exists, a name in the same
// directory that differs only in letter case is opened instead (pictures
// copied from old disks are often upper case); of several such names, the
// smallest in byte order. Where the system's own names ignore letter case
// (Windows), they do so along the whole path. Returns 0, or the error code of the failure: 53 no
// such file, 76 no such directory, 64 a name with a control character, a double quote or one of + ,
// : ; < = > [ ] |, 75 access refused, too many open files or not a plain file, 70 a locked file, 68
// no such device, 72 an unreadable medium, 57 any other failure, 7 no memory for the buffer. Never
// creates, alters or deletes a file.
int open_input_file(InputFile& file, std::string_view name);

// Opens `name` from `pack_folder` when that folder holds a file of the name
// (in any letter case, as above), else from the current directory as
// open_input_file does. The pack is asked only for a plain file name, without
// a folder part, so it lends nothing but the files it holds; an empty
// `pack_folder` is none. A file of the pack that exists but cannot be opened
// is that failure, not a reason to fall back.
int open_input_file(InputFile& file, std::string_view name, std::string_view pack_folder);

// The offset in the file of the next byte to read (the file's size once a
// read has run past its end).
inline std::uint64_t file_position(const InputFile& file) { return file.buffer_offset + file.next; }

void close_input_file(InputFile& file);

class Host;

// open_input_file for the game, from the pack first: the host is told which
// file was opened, or why it could not be.
int open_game_file(Host& host, InputFile& file, std::string_view name,
                   std::string_view pack_folder);

// Reads the whole file `name`, opened as open_input_file opens it (from the
// pack first), front to back, handing each piece to `take`. Returns 0, or the
// error code of the failed open or read.
int read_whole_file(std::string_view name, std::string_view pack_folder,
                    const std::function<void(const std::uint8_t*, std::size_t)>& take);

// Refills the empty buffer from the host. False when nothing more came: the
// end of the file, or a failure recorded in `failure`, after which the file
// reads as ended.
bool refill_input_file(InputFile& file);

// Copies the first `count` bytes not yet read into `out` without taking
// them, bytes past the end as 0; count at most file_buffer_size. Leaves
// `end_reached` alone.
void peek_bytes(InputFile& file, std::uint8_t* out, std::size_t count);

// Reads `count` bytes into `out`. Bytes past the end read as 0 and raise
// `end_reached`; a read that found all its bytes lowers it; a read of 0
// bytes changes nothing.
void read_bytes_slow(InputFile& file, std::uint8_t* out, std::size_t count);

inline void read_bytes(InputFile& file, std::uint8_t* out, std::size_t count) {
  if (count <= file.filled - file.next) {
    if (count == 0) return;
    std::memcpy(out, file.buffer.get() + file.next, count);
    file.next += count;
    file.end_reached = false;
    return;
  }
  read_bytes_slow(file, out, count);
}

inline std::uint8_t read_file_byte(InputFile& file) {
  if (file.next < file.filled) {
    file.end_reached = false;
    return file.buffer[file.next++];
  }
  std::uint8_t byte = 0;
  read_bytes_slow(file, &byte, 1);
  return byte;
}

}  // namespace platform
