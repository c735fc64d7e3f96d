#include "previous_loader.h"
#include "session.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/display.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/timing.h"

#define VOLDRAM_INLINE __attribute__((always_inline))

namespace previous_loader {

namespace {

using platform::Machine;

constexpr std::uint32_t max_code_length = 12;
constexpr std::uint8_t largest_min_code_size = 11;
constexpr std::int32_t last_pass = 4;
// Rows below the screen are all alike; holding y under this keeps 320 · y
// in 32 bits however much data an image has.
constexpr std::int32_t y_ceiling = 1 << 20;
constexpr float seconds_per_day = 86400.0F;

// Deviation: each image row completed on the screen waits 2 ms, so that a
// picture paints in the window over about 0.4 s as it did on the old
// machine instead of appearing at once.
constexpr auto row_pace = std::chrono::microseconds(2000);

inline std::uint64_t load_le64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Waits until the time of day has moved past t0 + frame_delay. Midnight,
// where the clock starts again from 0, counts as a day's seconds more.
void pause_for_frame(Machine& m, float frame_delay) {
  if (std::isnan(frame_delay)) frame_delay = 0;
  const float t0 = platform::time_of_day(m);
  const float until = t0 + frame_delay;
  float previous = t0;
  float days = 0;
  for (;;) {
    const float now = platform::time_of_day(m);
    if (now < previous) days += seconds_per_day;
    previous = now;
    if (now + days > until) return;
    m.host.wait_tick();
  }
}

}  // namespace

DecodeResult decode_image(Machine& m, PictureSession& s, const ImageDescriptor& image,
                          float frame_delay) {
  ImageDecoding& d = s.decoding;
  d = ImageDecoding{};
  // Codes of 13 bits and more are beyond the 12-bit tables.
  if (image.min_code_size > largest_min_code_size) return DecodeResult::bad_code;

  LzwTables& t = *s.tables;
  const std::uint32_t n = image.min_code_size;
  d.clear_code = 1U << n;
  d.end_code = d.clear_code + 1;
  d.first_free = d.clear_code + 2;
  d.next_free = d.first_free;
  d.code_length = n + 1;
  d.code_mask = (1U << (n + 1)) - 1;
  d.x = image.left;
  d.y = image.top;
  d.row_base = static_cast<std::uint32_t>(platform::screen_width * image.top);
  // Codes below the first table code are one-pixel strings of their own
  // value; the clear and end codes never take the fast paths.
  for (std::uint32_t code = 0; code < d.first_free; ++code) {
    t.string_info[code] = 1U | code << string_length_bits;
  }
  t.string_info[d.clear_code] = string_length_unknown;
  t.string_info[d.end_code] = string_length_unknown;

  // The loop works on copies of the state, which the compiler can keep in
  // registers across the framebuffer's byte stores; they go back on return.
  // The sub-block's reading position stays in the session: it is touched
  // only every few codes.
  const std::uint32_t clear_code = d.clear_code;
  const std::uint32_t first_free = d.first_free;
  const std::uint32_t start_length = d.code_length;
  const std::uint32_t start_mask = d.code_mask;
  std::uint32_t next_free = d.next_free;
  std::uint32_t code_length = d.code_length;
  std::uint32_t code_mask = d.code_mask;
  std::uint64_t bit_buffer = 0;
  std::uint32_t bits_held = 0;
  // Columns in a machine word, so that they index the row directly.
  std::ptrdiff_t x = d.x;
  std::int32_t y = d.y;
  std::int32_t pass = 1;
  std::int32_t row_step = 8;
  std::uint32_t old_code = s.old_code;
  // The length and first pixel of old_code's string, as in string_info;
  // its first pixel is first_char. Carried into an image, old_code's string
  // is sound only when it is a pixel value of this image that is its own
  // first pixel.
  std::uint32_t old_info =
      (old_code < first_free && s.first_char == old_code ? 1U : string_length_unknown) |
      static_cast<std::uint32_t>(s.first_char) << string_length_bits;

  const std::int32_t left = image.left;
  const std::int32_t top = image.top;
  const std::int32_t right = image.right;
  const std::int32_t bottom = image.bottom;
  const bool interlaced = image.interlaced;
  // An image of width 0 has no pixel: its rows never end. Its data is still
  // decoded to the end code, and nothing is drawn.
  const bool has_pixels = image.width != 0;
  const std::int32_t clipped_right =
      (has_pixels && left < platform::screen_width) ? std::min(right, platform::screen_width) : 0;
  // Columns below this on the current row are on the screen; 0 when no
  // column of the row is.
  std::ptrdiff_t visible_end = y < platform::screen_height ? clipped_right : 0;

  std::uint8_t* const fb = m.display.framebuffer.bytes.data();
  std::uint8_t* row = fb + platform::screen_width * std::min(y, platform::screen_height);

  auto save = [&]() VOLDRAM_INLINE {
    d.next_free = next_free;
    d.code_length = code_length;
    d.code_mask = code_mask;
    d.bit_buffer = bit_buffer;
    d.bits_held = bits_held;
    d.x = static_cast<std::int32_t>(x);
    d.y = y;
    d.row_base = static_cast<std::uint32_t>(platform::screen_width * y);
    d.pass = static_cast<std::uint32_t>(pass);
    d.row_step = static_cast<std::uint32_t>(row_step);
    s.old_code = static_cast<std::uint16_t>(old_code);
    s.first_char = static_cast<std::uint16_t>(old_info >> string_length_bits);
  };

  // The next data sub-block, when the current one is used up and a code
  // still lacks bits. Image data that ends here ends the program.
  auto next_block = [&]() {
    const std::uint8_t size = read_byte(s);
    read_block(s, d.block_bytes.data(), size);
    if (s.file.failure != 0) {
      platform::fatal_error(m, s.file.failure, platform::FaultSite::picture_data, s.file_name);
    }
    if (size == 0) {
      platform::fatal_error(m, platform::error_illegal_function_call,
                            platform::FaultSite::picture_data, s.file_name);
    }
    d.block_length = size;
    d.block_pos = 0;
  };

  // Codes are packed lowest bit first and run on across sub-blocks. Bits
  // above bits_held are either 0 or the true next bits of this sub-block, so
  // taking eight bytes at once and counting only some is sound.
  auto read_code = [&]() VOLDRAM_INLINE -> std::uint32_t {
    while (bits_held < code_length) [[unlikely]] {
        const std::uint32_t left_in_block = d.block_length - d.block_pos;
        if (left_in_block >= 8) [[likely]] {
          /* Fast path: a whole word from the sub-block. */
          bit_buffer |= load_le64(d.block_bytes.data() + d.block_pos) << bits_held;
          const std::uint32_t take = (63 - bits_held) >> 3;
          d.block_pos += take;
          bits_held += take * 8;
        } else if (left_in_block > 0) {
          /* Slow path: the sub-block's last bytes, one at a time. */
          bit_buffer |= static_cast<std::uint64_t>(d.block_bytes[d.block_pos]) << bits_held;
          ++d.block_pos;
          bits_held += 8;
        } else {
          next_block();
        }
      }
    const auto code = static_cast<std::uint32_t>(bit_buffer) & code_mask;
    bit_buffer >>= code_length;
    bits_held -= code_length;
    return code;
  };

  // A row has ended: the next row, or the next interlace pass.
  auto end_row = [&]() VOLDRAM_INLINE {
    if (visible_end > 0) m.host.pause(row_pace);
    if (!interlaced) {
      y += 1;
    } else {
      y += row_step;
      while (y >= bottom && pass < last_pass) {
        ++pass;
        switch (pass) {
          case 2:
            y = top + 4;
            row_step = 8;
            break;
          case 3:
            y = top + 2;
            row_step = 4;
            break;
          default:
            y = top + 1;
            row_step = 2;
            break;
        }
      }
    }
    y = std::min(y, y_ceiling);
    x = left;
    row = fb + platform::screen_width * std::min(y, platform::screen_height);
    visible_end = y < platform::screen_height ? clipped_right : 0;
  };

  // One pixel at the cursor, clipped at the screen's edges, then on.
  auto put = [&](std::uint32_t value) VOLDRAM_INLINE {
    if (!has_pixels) return;
    if (x < platform::screen_width && y < platform::screen_height) {
      platform::store_byte(row[x], static_cast<std::uint8_t>(value));
    }
    if (++x == right) end_row();
  };

  for (;;) {
    const std::uint32_t code = read_code();
    std::uint32_t info;
    if (code < next_free) [[likely]] {
      info = t.string_info[code];
    } else if (code == next_free) {
      // Not in the table yet: old_code's string and its first pixel.
      info = old_info + 1;
    } else {
      save();
      return DecodeResult::bad_code;
    }
    const auto string_length = static_cast<std::ptrdiff_t>(info & string_length_mask);

    if (x + string_length <= visible_end) [[likely]] {
      /* Fast path: the whole string lies on the screen in this row, written
         from its last pixel back; its chain is sound and as long as it. */
      std::uint8_t* const start = row + x;
      std::uint8_t* out = start + string_length - 1;
      std::uint32_t cur = code;
      if (code == next_free) [[unlikely]] {
        platform::store_byte(*out--, static_cast<std::uint8_t>(old_info >> string_length_bits));
        cur = old_code;
      }
      while (out != start) {
        platform::store_byte(*out, static_cast<std::uint8_t>(t.suffix[cur]));
        --out;
        cur = t.prefix[cur];
      }
      platform::store_byte(*out, static_cast<std::uint8_t>(cur));
      x += string_length;
      if (x == visible_end && x == right) [[unlikely]]
        end_row();
    } else if (x >= visible_end && x + string_length <= right) {
      /* Fast path: the string lies off the screen in this row. */
      x += string_length;
      if (x == right) end_row();
    } else if (code - clear_code < 2) {
      if (code != clear_code) {
        save();
        return DecodeResult::end_of_image;
      }
      next_free = first_free;
      code_length = start_length;
      code_mask = start_mask;
      std::uint32_t after = read_code();
      while (after == clear_code) after = read_code();
      if (after == clear_code + 1) {
        save();
        return DecodeResult::end_of_image;
      }
      // Written as it stands, not looked up and not tested.
      old_code = after;
      old_info = (after < first_free ? 1U : string_length_unknown) | after << string_length_bits;
      if (has_pixels && x == 0 && y == 0) {
        // The frame delay comes between this pixel and the advance.
        platform::store_byte(row[0], static_cast<std::uint8_t>(after));
        if (s.frame_started) {
          pause_for_frame(m, frame_delay);
        } else {
          s.frame_started = true;
        }
      }
      put(after);
      continue;
    } else {
      /* Slow path: gather the string on the stack, then put it pixel by
         pixel across row ends and the screen's edges. */
      std::uint32_t cur = code;
      std::uint32_t depth = 0;
      if (code == next_free) {
        cur = old_code;
        t.stack[0] = static_cast<std::uint16_t>(old_info >> string_length_bits);
        depth = 1;
      }
      while (cur >= first_free) {
        // A chain longer than the stack loops: only malformed data has one.
        if (depth == lzw_table_size) {
          save();
          return DecodeResult::bad_code;
        }
        t.stack[depth++] = t.suffix[cur];
        cur = t.prefix[cur];
      }
      info = (info & string_length_mask) | cur << string_length_bits;
      put(cur);
      while (depth > 0) put(t.stack[--depth]);
    }

    if (next_free < lzw_table_size) [[likely]] {
      t.prefix[next_free] = static_cast<std::uint16_t>(old_code);
      t.suffix[next_free] = static_cast<std::uint16_t>(info >> string_length_bits);
      t.string_info[next_free] = old_info + 1;
      if (++next_free > code_mask) [[unlikely]] {
        if (code_length < max_code_length) {
          ++code_length;
          code_mask = 2 * code_mask + 1;
        }
      }
    }
    old_info = info;
    old_code = code;
  }
}

}  // namespace previous_loader
