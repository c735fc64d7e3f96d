#pragma once
// The working state of one show_picture call, and the reads it makes of the
// picture file.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/files.h"

namespace picture {

struct PictureNotes;

inline constexpr std::uint32_t lzw_table_size = 4096;  // codes 0 to 4095
// A code's string_info: its first pixel (a code value, to 4095) in the low
// 12 bits, its length above them.
inline constexpr std::uint32_t string_length_shift = 12;
inline constexpr std::uint32_t string_first_mask = (1U << string_length_shift) - 1;
// Above any row's length; a chain of 4096 links more stays below 2^20.
inline constexpr std::uint32_t string_length_unknown = 1U << 19;

constexpr std::uint32_t string_info(std::uint32_t length, std::uint32_t first) {
  return length << string_length_shift | first;
}
constexpr std::uint32_t info_length(std::uint32_t info) { return info >> string_length_shift; }
constexpr std::uint32_t info_first(std::uint32_t info) { return info & string_first_mask; }

// Where the stream starts again, once the codes are past it. Its room is
// looked at when bits are taken and before a string longer than 8: past
// the limit go at most one long string (or one of a chain not known to be
// sound) and 63 codes of up to 8 pixels (stream_slack).
inline constexpr std::uint32_t stream_limit = 1U << 16;
// The longest string a code can put: a chain as deep as the stack and its
// first pixel.
inline constexpr std::uint32_t longest_string = lzw_table_size + 1;
inline constexpr std::uint32_t stream_slack = 64 * 8 + longest_string;
// The copies of strings move 16 bytes at a time and may write up to this far
// past a string's end, where the next string goes.
inline constexpr std::uint32_t copy_overrun = 16;
// Of a code's string, no place in this image's stream to copy it from.
inline constexpr std::uint32_t no_origin = 0xFFFFFFFFU;

// The decoder's tables: made with every entry 0 at the start of a call,
// shared by all its images, released when it returns.
struct LzwTables {
  // Of each table code: its string less its last pixel (a code) in the low
  // 16 bits, that last pixel above them. The entry past the last code takes
  // the writes of a full table.
  std::array<std::uint32_t, lzw_table_size + 1> link;
  std::array<std::uint16_t, lzw_table_size> stack;  // one string's pixels, last first
  std::array<std::uint8_t, 255 + 8> block;  // the data sub-block being read, 8 bytes of 0 after it
  // For speed, of each code's string (and the spare entry):
  // Its first 8 pixels (all of a shorter string, with 0 above), the first
  // lowest, so that a string of up to 8 is one store.
  std::array<std::uint64_t, lzw_table_size + 1> head;
  // Its string_info: its length and first pixel. A length of
  // string_length_unknown or more says the chain is not known to be
  // sound (every link added in this image after the last clear, each below
  // the code it comes from), as only malformed data makes; the clear and end
  // codes have such a length too.
  std::array<std::uint32_t, lzw_table_size + 1> info;
  // Of a code with a sound chain, where in the stream its string was
  // written before, or no_origin (any place from stream_limit on is none).
  std::array<std::uint32_t, lzw_table_size + 1> origin;
  // The image's pixels in the order the codes give them, before they go
  // to the screen a row at a time.
  std::array<std::uint8_t, stream_limit + stream_slack + copy_overrun> stream;
};

// One image's placement and coding, as the image descriptor gives it.
// Positions and sizes are the file's unsigned 16-bit values held in 32 bits,
// so that one above 32767 means what it says and no sum wraps.
struct ImageDescriptor {
  std::int32_t left = 0;    // 0 to 65535
  std::int32_t top = 0;     // 0 to 65535
  std::int32_t width = 0;   // 0 to 65535
  std::int32_t height = 0;  // 0 to 65535
  std::int32_t right = 0;   // left + width: where a row ends
  std::int32_t bottom = 0;  // top + height: where an interlace pass ends
  bool interlaced = false;
  std::uint8_t min_code_size = 0;  // 0 to 255 as read; above 11 cannot be decoded
};

// The codes of an image's code size and the table's growth.
struct CodeTable {
  std::uint32_t clear_code = 0;
  std::uint32_t end_code = 0;
  std::uint32_t first_free = 0;   // the lowest table code
  std::uint32_t next_free = 0;    // the code the next table entry receives, to 4096
  std::uint32_t code_length = 0;  // bits per code, to 12
  std::uint32_t code_mask = 0;    // 2^code_length - 1
};

// The code reader: up to 63 bits of the data taken from the sub-block and
// not yet used, lowest first.
struct CodeReader {
  std::uint64_t bit_buffer = 0;
  std::uint32_t bits_held = 0;
  std::uint32_t block_length = 0;  // the size byte of the sub-block in LzwTables::block
  std::uint32_t block_pos = 0;     // index of its next byte to take
};

// The code before: its value and its string's info and head.
struct PreviousCode {
  std::uint64_t head = 0;
  std::uint32_t code = 0;
  std::uint32_t info = 0;
};

// The stream: pixels written, and pixels put on the screen.
struct StreamPosition {
  std::uint32_t written = 0;
  std::uint32_t shown = 0;
};

// The raster cursor, at the stream's pixel `shown`.
struct Raster {
  std::int32_t x = 0;          // screen column
  std::int32_t y = 0;          // screen row, held below 2^20
  std::uint32_t pass = 1;      // interlace pass, 1 to 4
  std::uint32_t row_step = 8;  // rows advanced at a row's end when interlaced
  // Columns below this are on the screen; 0 when none is, or the image
  // has no pixel.
  std::int32_t clipped_right = 0;
  bool has_pixels = false;  // width 0 has none: its rows never end
};

// The state of one image's decoding, set when decode_image begins.
struct ImageDecoding {
  CodeTable table;
  CodeReader reader;
  PreviousCode before;
  StreamPosition stream;
  Raster raster;
};

// Everything one show_picture call works on; made fresh at each call.
struct PictureSession {
  std::string_view file_name;  // as opened, for the host's report lines
  platform::InputFile file;    // its end_reached says the latest read came up short
  std::array<std::uint8_t, 768> colour_table{};  // 3 · colour_count bytes while a table is in force
  std::int16_t colour_count = 0;                 // 2 to 256
  bool table_in_force = false;
  bool screen_prepared = false;
  bool frame_started = false;
  // The decoder's state: its tables and what carries between images.
  std::unique_ptr<LzwTables> tables;
  std::uint16_t old_code = 0;
  std::uint16_t first_char = 0;
  ImageDecoding decoding;
  std::array<std::uint8_t, 255> block_bytes{};  // an extension's sub-block being skipped
  PictureNotes* notes = nullptr;                // the checker's record of the call; none in play
};

// The reads of the picture file: bytes past its end read as 0.
inline std::uint8_t read_byte(PictureSession& s) { return platform::read_file_byte(s.file); }

inline void read_block(PictureSession& s, std::uint8_t* out, std::size_t count) {
  platform::read_bytes(s.file, out, count);
}

// A 16-bit value, least significant byte first.
inline std::uint16_t read_word(PictureSession& s) {
  std::array<std::uint8_t, 2> bytes{};
  read_block(s, bytes.data(), bytes.size());
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace picture
