/*
 * Decodes a GIF held in memory and draws it on a machine's framebuffer and palette.
 * ref_show_picture checks the signature, then takes the file block by block and hands each image
 * to ref_decode_image, which pulls its sub-blocks through the same reader. A RefSession lives for
 * one picture and carries the file position, the colour table and the LZW tables from one image to
 * the next. Bad codes end the picture silently, while other faults print a message or go to
 * fatal_error.
 */
#pragma once
// A literal decoder for cross-checks: the picture loader's rules followed
// step by step, one read and one pixel at a time, with no buffer, no string
// lengths and no fast path. Where the format leaves a case open it makes the
// loader's choices: positions and sizes are the file's unsigned values, an
// image of width 0 has no pixel, a minimum code size above 11 and a string
// longer than the stack are bad codes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/timing.h"

namespace literal_decoder {

using platform::Machine;

// Borrows the bytes, which must outlive it. `end_reached` tells only whether the latest read of at
// least one byte fell short.
struct RefFile {
  const std::vector<std::uint8_t>* data = nullptr;
  std::size_t pos = 0;
  bool end_reached = false;
};

inline void ref_read_block(RefFile& f, std::uint8_t* out, std::size_t n) {
  // An empty read must leave `end_reached` alone: a size byte missing at the end of the file reads
  // as 0, and the empty block read after it would otherwise clear the flag.
  if (n == 0) return;
  std::size_t found = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (f.pos < f.data->size()) {
      out[i] = (*f.data)[f.pos++];
      ++found;
    } else {
      out[i] = 0;
    }
  }
  // Reading exactly up to the last byte does not set the flag; the next read does.
  f.end_reached = found < n;
}

inline std::uint8_t ref_read_byte(RefFile& f) {
  std::uint8_t b = 0;
  ref_read_block(f, &b, 1);
  return b;
}

inline std::int64_t ref_read_word(RefFile& f) {
  std::uint8_t b[2];
  ref_read_block(f, b, 2);
  // Least significant byte first: 0x40 0x01 gives 320. The result is 0 to 65535, never negative.
  return b[0] | b[1] << 8;
}

struct RefSession {
  RefFile file;
  std::array<std::uint8_t, 768> colour_table{};
  int colour_count = 0;
  bool table_in_force = false;
  bool screen_prepared = false;
  bool frame_started = false;
  // These tables and `old_code` are not reset between images, so an image that opens without a
  // clear code starts from what the previous one left.
  std::array<std::uint16_t, 4096> prefix{};
  std::array<std::uint16_t, 4096> suffix{};
  std::array<std::uint16_t, 4096> stack{};
  std::uint16_t old_code = 0;
  std::uint16_t first_char = 0;
};

struct RefImage {
  // The file's unsigned values, unwrapped (the loader's choice for values
  // above 32767).
  std::int64_t left, top, width, height, right, bottom;
  bool interlaced;
  int min_code_size;
};

enum class RefResult { end_of_image, bad_code };

inline RefResult ref_decode_image(Machine& m, RefSession& s, const RefImage& im,
                                  float frame_delay) {
  // The loader's choice: 13-bit codes and more are not decoded.
  if (im.min_code_size > 11) return RefResult::bad_code;
  const int n = im.min_code_size;
  // For a minimum code size of 2, clear is 4, end is 5, the first free entry is 6, and codes start
  // 3 bits wide with mask 7.
  const std::uint32_t clear_code = 1U << n;
  const std::uint32_t end_code = clear_code + 1;
  const std::uint32_t first_free = clear_code + 2;
  const std::uint32_t start_length = n + 1;
  const std::uint32_t start_mask = (1U << (n + 1)) - 1;
  std::uint32_t next_free = first_free;
  std::uint32_t code_length = start_length;
  std::uint32_t code_mask = start_mask;
  std::uint32_t bits_held = 0;
  std::uint8_t last_byte = 0;
  std::array<std::uint8_t, 255> block_bytes{};
  std::uint32_t block_length = 0;
  // Positions count from 1, so 1 against a length of 0 makes the first read fetch a sub-block.
  std::uint32_t block_pos = 1;
  std::int64_t x = im.left;
  std::int64_t y = im.top;
  std::int64_t row_base = 320 * im.top;
  int pass = 1;
  int row_step = 8;

  auto read_code = [&]() -> std::uint32_t {
    // Fewer than 8 bits can remain after a load, and they are the top bits of `last_byte`. With
    // 3-bit codes, 0x8C gives code 4 and leaves 5 bits; shifting by 3 gives 17, whose low three
    // bits are code 1.
    std::uint32_t acc = bits_held == 0 ? 0 : last_byte >> (8 - bits_held);
    while (bits_held < code_length) {
      if (block_pos > block_length) {
        const std::uint8_t size = ref_read_byte(s.file);
        ref_read_block(s.file, block_bytes.data(), size);
        block_length = size;
        block_pos = 1;
      }
      // Still true only if the new sub-block was empty, that is, the data ended before the end
      // code.
      if (block_pos > block_length) {
        platform::fatal_error(m, platform::error_illegal_function_call,
                              platform::FaultSite::picture_data);
      }
      last_byte = block_bytes[block_pos - 1];
      block_pos += 1;
      acc |= static_cast<std::uint32_t>(last_byte) << bits_held;
      bits_held += 8;
    }
    bits_held -= code_length;
    return acc & code_mask;
  };

  auto put = [&](std::uint32_t value) {
    // The clip comes before the cast: the largest offset let through is 63999, which fits 16 bits.
    if (x >= 0 && x < 320 && y >= 0 && y < 200) {
      platform::poke_pixel(m.display.framebuffer, static_cast<std::uint16_t>(row_base + x),
                           static_cast<std::uint8_t>(value));
    }
  };
  auto advance = [&] {
    x += 1;
    if (x != im.right) return;
    if (!im.interlaced) {
      y += 1;
    } else {
      y += row_step;
      // A loop, because a low image can have several empty passes. With 3 rows, row 0 is followed
      // by 8, then pass 2 offers row 4, and only pass 3 finds row 2.
      while (y >= im.bottom && pass < 4) {
        pass += 1;
        if (pass == 2) {
          y = im.top + 4;
          row_step = 8;
        } else if (pass == 3) {
          y = im.top + 2;
          row_step = 4;
        } else {
          y = im.top + 1;
          row_step = 2;
        }
      }
    }
    x = im.left;
    row_base = 320 * y;
  };
  // The loader's choice: an image of width 0 has no pixel.
  const bool has_pixels = im.width != 0;

  for (;;) {
    std::uint32_t code = read_code();
    if (code == end_code) return RefResult::end_of_image;
    if (code == clear_code) {
      next_free = first_free;
      code_length = start_length;
      code_mask = start_mask;
      do {
        code = read_code();
      } while (code == clear_code);
      if (code == end_code) return RefResult::end_of_image;
      // The first code after a clear stands for itself and adds no table entry, as there is no
      // earlier string to extend.
      s.old_code = static_cast<std::uint16_t>(code);
      s.first_char = static_cast<std::uint16_t>(code);
      if (has_pixels) {
        put(code);
        // Only a first code after a clear that lands on the screen's top left pixel marks a new
        // frame. The first such pixel passes at once; later ones wait, already drawn, until more
        // than `frame_delay` has gone by.
        if (x == 0 && y == 0) {
          if (s.frame_started) {
            const float t0 = platform::time_of_day(m);
            // The headless clock moves only when the game idles a tick.
            while (!(platform::time_of_day(m) > t0 + frame_delay)) m.host.wait_tick();
          } else {
            s.frame_started = true;
          }
        }
        advance();
      }
      continue;
    }
    if (code > next_free) return RefResult::bad_code;
    std::uint32_t cur = code;
    std::uint32_t depth = 0;
    // The code names the entry about to be made: the previous string plus its own first pixel.
    // After clear and 1, code 6 gives 1 1, with the extra pixel at the bottom of the stack so that
    // it comes out last.
    if (code == next_free) {
      cur = s.old_code;
      s.stack[0] = s.first_char;
      depth = 1;
    }
    while (cur >= first_free) {
      // The loader's choice: a string longer than the stack is a bad code.
      if (depth == s.stack.size()) return RefResult::bad_code;
      s.stack[depth++] = s.suffix[cur];
      cur = s.prefix[cur];
    }
    s.first_char = static_cast<std::uint16_t>(cur);
    if (has_pixels) {
      put(s.first_char);
      advance();
      for (std::uint32_t i = depth; i-- > 0;) {
        put(s.stack[i]);
        advance();
      }
    }
    // A full table is kept as it is until a clear code, and decoding goes on with it. Otherwise,
    // once entry 7 is made, 8 exceeds mask 7 and codes become 4 bits wide.
    if (next_free < 4096) {
      s.prefix[next_free] = s.old_code;
      s.suffix[next_free] = s.first_char;
      next_free += 1;
      if (next_free > code_mask && code_length < 12) {
        code_length += 1;
        code_mask = 2 * code_mask + 1;
      }
    }
    s.old_code = static_cast<std::uint16_t>(code);
  }
}

inline void ref_read_colour_table(RefSession& s, std::uint8_t flags) {
  // Low bits of 0 give 2 colours and 7 give 256, whose 768 bytes just fill the table.
  s.colour_count = 2 << (flags & 7);
  ref_read_block(s.file, s.colour_table.data(), 3 * static_cast<std::size_t>(s.colour_count));
  s.table_in_force = true;
}

inline void ref_show_picture(Machine& m, const std::string& name,
                             const std::vector<std::uint8_t>& content, float frame_delay) {
  m.host.trace("picture " + name);
  auto session = std::make_unique<RefSession>();
  RefSession& s = *session;
  bool any = false;
  // Content that is empty or starts with 16 zero bytes counts as a missing file.
  for (std::size_t i = 0; i < 16 && i < content.size(); ++i) any = any || content[i] != 0;
  if (!any) {
    platform::print_line(m, "File Not Found");
    return;
  }
  s.file.data = &content;
  std::array<std::uint8_t, 6> signature{};
  ref_read_block(s.file, signature.data(), 6);
  if (signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F') {
    platform::print_line(m, "Not a GIF file.");
    return;
  }
  ref_read_word(s.file);
  ref_read_word(s.file);
  const std::uint8_t flags = ref_read_byte(s.file);
  ref_read_byte(s.file);
  ref_read_byte(s.file);
  if (flags & 128) ref_read_colour_table(s, flags);
  for (;;) {
    if (s.file.end_reached) return;
    const std::uint8_t b = ref_read_byte(s.file);
    // Skips the empty sub-block that the decoder leaves unread after an end code. Past the end of
    // the file the byte also reads as 0, and the test above then ends the loop.
    if (b == 0) continue;
    if (b == 44) {
      RefImage im{};
      im.left = ref_read_word(s.file);
      im.top = ref_read_word(s.file);
      im.width = ref_read_word(s.file);
      im.height = ref_read_word(s.file);
      im.right = im.left + im.width;
      im.bottom = im.top + im.height;
      const std::uint8_t image_flags = ref_read_byte(s.file);
      if (image_flags & 128) ref_read_colour_table(s, image_flags);
      im.interlaced = (image_flags & 64) != 0;
      im.min_code_size = ref_read_byte(s.file);
      // The mode is set before the first image only, so later images draw over earlier ones and a
      // file without images leaves the screen untouched.
      if (!s.screen_prepared) platform::set_graphics_mode(m);
      if (s.table_in_force) {
        platform::palette_set_write_index(m, 0);
        for (int i = 0; i < 3 * s.colour_count; ++i) {
          platform::palette_write_component(m, static_cast<std::uint8_t>(s.colour_table[i] / 4));
        }
      }
      s.screen_prepared = true;
      if (ref_decode_image(m, s, im, frame_delay) == RefResult::bad_code) return;
      continue;
    }
    if (b == 59) return;
    if (b == 33) {
      ref_read_byte(s.file);
      std::array<std::uint8_t, 255> skipped{};
      std::uint8_t size = 0;
      do {
        size = ref_read_byte(s.file);
        ref_read_block(s.file, skipped.data(), size);
      } while (size != 0);
      continue;
    }
    platform::print_line(m, "Unknown GIF extension type.");
    return;
  }
}

}  // namespace literal_decoder
