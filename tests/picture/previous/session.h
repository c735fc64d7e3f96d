#pragma once
// The previous loader's working state of one call, and its reads of the
// picture file.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/files.h"

namespace platform {
struct Machine;
}

namespace previous_loader {

inline constexpr std::uint32_t lzw_table_size = 4096;  // codes 0 to 4095
inline constexpr std::uint32_t string_length_bits = 20;
inline constexpr std::uint32_t string_length_mask = (1U << string_length_bits) - 1;
// Above any row's length; a chain of 4096 links more stays below 2^20.
inline constexpr std::uint32_t string_length_unknown = 1U << 19;

// The decoder's tables: made with every entry 0 at the start of a call,
// shared by all its images, released when it returns.
struct LzwTables {
  std::array<std::uint16_t, lzw_table_size> prefix;  // a table code's string less its last pixel
  std::array<std::uint16_t, lzw_table_size> suffix;  // that last pixel
  std::array<std::uint16_t, lzw_table_size> stack;   // one string's pixels, last first
  // For speed, of each code: the length of its string in the low 20 bits
  // and its first pixel above them. A length of string_length_unknown or
  // more says the chain is not known to be sound (every link added in this
  // image after the last clear, each below the code it comes from), as only
  // malformed data makes; the clear and end codes have such a length too.
  std::array<std::uint32_t, lzw_table_size> string_info;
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

// The values of one image's decoding, set when decode_image begins.
struct ImageDecoding {
  std::uint32_t clear_code = 0;
  std::uint32_t end_code = 0;
  std::uint32_t first_free = 0;   // the lowest table code
  std::uint32_t next_free = 0;    // the code the next table entry receives, to 4096
  std::uint32_t code_length = 0;  // bits per code, to 12
  std::uint32_t code_mask = 0;    // 2^code_length - 1
  // The code reader: up to 63 bits of the stream taken from the data
  // sub-block and not yet used, lowest first.
  std::uint64_t bit_buffer = 0;
  std::uint32_t bits_held = 0;
  std::array<std::uint8_t, 255> block_bytes{};  // the data sub-block being read
  std::uint32_t block_length = 0;               // its size byte
  std::uint32_t block_pos = 0;                  // index of the next byte to take
  // The raster cursor.
  std::int32_t x = 0;          // screen column of the next pixel
  std::int32_t y = 0;          // screen row of the next pixel, held below 2^20
  std::uint32_t row_base = 0;  // 320 · y
  std::uint32_t pass = 1;      // interlace pass, 1 to 4
  std::uint32_t row_step = 8;  // rows advanced at a row's end when interlaced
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

enum class DecodeResult { end_of_image, bad_code };

// Decodes one image whose data begins at the file's position onto the
// screen, chain by chain.
DecodeResult decode_image(platform::Machine& m, PictureSession& s, const ImageDescriptor& image,
                          float frame_delay);

}  // namespace previous_loader
