#include "picture/lzw.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

#include "picture/notes.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/timing.h"

#define VOLDRAM_INLINE __attribute__((always_inline))

// How the decoder is fast. Each code's string is written into the image's
// stream (LzwTables::stream), the pixels in the order the codes give them.
// A table code's string is its prefix code's string and one pixel more, and
// both lie in the stream already, one after the other, where they were
// written before: so the code keeps that place (its origin) and its string
// is copied from there, 8 bytes a move, instead of being walked link by link
// down its prefix chain, each step waiting on the load before it. The
// stream goes to the screen a row at a time, clipped, in the interlace
// passes, before each host call that could look at the screen. The chain is
// still walked for a string with no place yet (after the stream started
// again, or from an image before) and, with the stack's depth as its limit,
// for one whose chain is not known to be sound, as only malformed data
// makes.

namespace picture {

namespace {

using platform::Machine;

constexpr std::uint32_t max_code_length = 12;
constexpr std::uint8_t largest_min_code_size = 11;
constexpr std::uint32_t last_pass = 4;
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

// Eight screen bytes in one relaxed store, as store_byte stores one: the
// window host's thread reads the screen meanwhile. `at` is 8-aligned.
inline void store_word(std::uint8_t* at, const std::uint8_t* from) {
  std::uint64_t v = 0;
  std::memcpy(&v, from, sizeof v);
  auto* word = reinterpret_cast<std::uint64_t*>(at);  // NOLINT: the framebuffer is 64-aligned
#if defined(__cpp_lib_atomic_ref)
  std::atomic_ref<std::uint64_t>(*word).store(v, std::memory_order_relaxed);
#else
  __atomic_store_n(word, v, __ATOMIC_RELAXED);
#endif
}

// `count` pixels from the stream onto the screen from `at` on.
void store_run(std::uint8_t* at, const std::uint8_t* from, std::uint32_t count) {
  for (; count > 0 && (reinterpret_cast<std::uintptr_t>(at) & 7) != 0; --count)
    platform::store_byte(*at++, *from++);
  for (; count >= 8; count -= 8, at += 8, from += 8) store_word(at, from);
  for (; count > 0; --count) platform::store_byte(*at++, *from++);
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

// ---- The raster: the stream onto the screen.

// A row has ended: the next row, or the next interlace pass.
void end_row(Machine& m, ImageDecoding& d, const ImageDescriptor& image) {
  if (d.y < platform::screen_height && d.clipped_right > 0) m.host.pause(row_pace);
  if (!image.interlaced) {
    d.y += 1;
  } else {
    d.y += static_cast<std::int32_t>(d.row_step);
    while (d.y >= image.bottom && d.pass < last_pass) {
      ++d.pass;
      constexpr std::int32_t pass_start[] = {0, 0, 4, 2, 1};
      d.y = image.top + pass_start[d.pass];
      d.row_step = d.pass == 4 ? 2 : d.pass == 3 ? 4 : 8;
    }
  }
  d.y = std::min(d.y, y_ceiling);
  d.x = image.left;
}

// Puts the stream's pixels not yet shown, up to `upto`, at the cursor,
// clipped at the screen's edges, row by row.
void show_stream(Machine& m, PictureSession& s, const ImageDescriptor& image,
                 std::uint32_t upto) {
  ImageDecoding& d = s.decoding;
  if (!d.has_pixels) {
    d.shown = upto;
    return;
  }
  std::uint8_t* const fb = m.display.framebuffer.bytes.data();
  const std::uint8_t* const stream = s.tables->stream.data();
  while (d.shown < upto) {
    const auto run = std::min(static_cast<std::uint32_t>(image.right - d.x), upto - d.shown);
    if (d.y < platform::screen_height && d.x < d.clipped_right) {
      const auto visible = std::min(run, static_cast<std::uint32_t>(d.clipped_right - d.x));
      store_run(fb + platform::screen_width * d.y + d.x, stream + d.shown, visible);
    }
    d.x += static_cast<std::int32_t>(run);
    d.shown += run;
    if (d.x == image.right) end_row(m, d, image);
  }
}

// What the code loop stops for: a row that is complete, or a stream that
// must start again. Everything written is shown first, so nothing pending
// remains over a host call.
void stream_event(Machine& m, PictureSession& s, const ImageDescriptor& image) {
  ImageDecoding& d = s.decoding;
  show_stream(m, s, image, d.written);
  if (d.written >= stream_limit) {
    // No string may be copied from the old stream's places any more.
    d.written = 0;
    d.shown = 0;
    d.old_origin = no_origin;
    s.tables->origin.fill(no_origin);
  }
  std::uint32_t row_end = stream_limit;
  if (d.has_pixels) row_end = d.written + static_cast<std::uint32_t>(image.right - d.x);
  d.next_event = std::min(row_end, stream_limit);
}

// ---- The code reader.

// The next data sub-block, when the current one is used up and a code still
// lacks bits. Image data that ends here ends the program, the pixels
// decoded so far on the screen.
__attribute__((noinline)) void next_sub_block(Machine& m, PictureSession& s,
                                              const ImageDescriptor& image) {
  ImageDecoding& d = s.decoding;
  const std::uint8_t size = read_byte(s);
  read_block(s, s.block_bytes.data(), size);
  if (s.file.failure != 0 || size == 0) show_stream(m, s, image, d.written);
  if (s.file.failure != 0) {
    platform::fatal_error(m, s.file.failure, platform::FaultSite::picture_data, s.file_name);
  }
  if (size == 0) {
    if (s.notes) {
      s.notes->stop = StopReason::data_ended;
      s.notes->stop_offset = platform::file_position(s.file);
    }
    platform::fatal_error(m, platform::error_illegal_function_call,
                          platform::FaultSite::picture_data, s.file_name);
  }
  d.block_length = size;
  d.block_pos = 0;
}

// Codes are packed lowest bit first and run on across sub-blocks. Bits
// above bits_held are either 0 or the true next bits of this sub-block, so
// taking eight bytes at once and counting only some is sound. `d` is the
// code loop's copy of the session's record.
VOLDRAM_INLINE inline std::uint32_t read_code(Machine& m, PictureSession& s,
                                              const ImageDescriptor& image, ImageDecoding& d) {
  while (d.bits_held < d.code_length) [[unlikely]] {
      const std::uint32_t left_in_block = d.block_length - d.block_pos;
      if (left_in_block >= 8) [[likely]] {
        d.bit_buffer |= load_le64(s.block_bytes.data() + d.block_pos) << d.bits_held;
        const std::uint32_t take = (63 - d.bits_held) >> 3;
        d.block_pos += take;
        d.bits_held += take * 8;
      } else if (left_in_block > 0) {
        d.bit_buffer |= static_cast<std::uint64_t>(s.block_bytes[d.block_pos]) << d.bits_held;
        ++d.block_pos;
        d.bits_held += 8;
      } else {
        s.decoding = d;
        next_sub_block(m, s, image);
        d = s.decoding;
      }
    }
  const auto code = static_cast<std::uint32_t>(d.bit_buffer) & d.code_mask;
  d.bit_buffer >>= d.code_length;
  d.bits_held -= d.code_length;
  return code;
}

// ---- The strings.

// `length` bytes from `from`, which ends at or before `to`, so that each
// move reads only what was written before it; up to copy_overrun - 1 bytes
// more are written past the end.
VOLDRAM_INLINE inline void copy_string(std::uint8_t* to, const std::uint8_t* from,
                                       std::uint32_t length) {
  for (;;) {
    std::memcpy(to, from, 8);
    if (length <= 8) return;
    to += 8;
    from += 8;
    length -= 8;
  }
}

// A sound chain of `length` pixels walked down from `code`, written from
// its last pixel back.
void write_chain(const LzwTables& t, std::uint8_t* to, std::uint32_t code, std::uint32_t length) {
  std::uint8_t* out = to + length - 1;
  while (out != to) {
    *out-- = static_cast<std::uint8_t>(t.suffix[code]);
    code = t.prefix[code];
  }
  *out = static_cast<std::uint8_t>(code);
}

// The string of a table code with a sound chain at the stream's `at`:
// copied from its origin, or walked once and given `at` as its origin.
VOLDRAM_INLINE inline void write_table_string(LzwTables& t, std::uint32_t code,
                                              std::uint32_t length, std::uint32_t at) {
  std::uint8_t* const stream = t.stream.data();
  const std::uint32_t from = t.origin[code];
  if (from != no_origin) [[likely]] {
    copy_string(stream + at, stream + from, length);
  } else {
    write_chain(t, stream + at, code, length);
    t.origin[code] = at;
  }
}

// The code not in the table yet: the code before's string and its own
// first pixel.
void write_repeat(LzwTables& t, std::uint32_t at, std::uint32_t length, std::uint32_t old_code,
                  std::uint32_t old_info, std::uint32_t old_origin) {
  std::uint8_t* const stream = t.stream.data();
  if (old_origin != no_origin) {
    copy_string(stream + at, stream + old_origin, length - 1);
  } else {
    write_chain(t, stream + at, old_code, length - 1);
  }
  stream[at + length - 1] = static_cast<std::uint8_t>(old_info >> string_length_bits);
}

// A string whose chain is not known to be sound, gathered on the stack up to
// its depth. Returns its length, 0 for a chain that loops; its first pixel
// goes into `first`.
std::uint32_t write_unsound(LzwTables& t, const ImageDecoding& d, std::uint32_t code,
                            std::uint32_t& first) {
  std::uint32_t cur = code;
  std::uint32_t depth = 0;
  if (code == d.next_free) {
    cur = d.old_code;
    t.stack[0] = static_cast<std::uint16_t>(d.old_info >> string_length_bits);
    depth = 1;
  }
  while (cur >= d.first_free) {
    // A chain longer than the stack loops: only malformed data has one.
    if (depth == lzw_table_size) return 0;
    t.stack[depth++] = t.suffix[cur];
    cur = t.prefix[cur];
  }
  std::uint8_t* out = t.stream.data() + d.written;
  *out++ = static_cast<std::uint8_t>(cur);
  while (depth > 0) *out++ = static_cast<std::uint8_t>(t.stack[--depth]);
  first = cur;
  return static_cast<std::uint32_t>(out - (t.stream.data() + d.written));
}

// ---- The table.

// The entry for the code before and the first pixel of `code`'s string,
// which began at `at`; then `code` is the code before.
VOLDRAM_INLINE inline void add_entry(LzwTables& t, ImageDecoding& d, std::uint32_t code,
                                     std::uint32_t info, std::uint32_t at, bool sound) {
  const std::uint32_t entry = d.next_free;
  if (entry < lzw_table_size) [[likely]] {
    t.prefix[entry] = static_cast<std::uint16_t>(d.old_code);
    t.suffix[entry] = static_cast<std::uint16_t>(info >> string_length_bits);
    t.string_info[entry] = d.old_info + 1;
    t.origin[entry] = d.old_origin;
    d.next_free = entry + 1;
    if (entry + 1 > d.code_mask && d.code_length < max_code_length) [[unlikely]] {
      ++d.code_length;
      d.code_mask = 2 * d.code_mask + 1;
    }
  }
  d.old_code = code;
  d.old_info = info;
  d.old_origin = sound ? at : no_origin;
}

// ---- The image.

// The record for an image's decoding, with the codes of its code size and
// the code carried over from the image before.
void begin_image(PictureSession& s, const ImageDescriptor& image) {
  ImageDecoding& d = s.decoding;
  LzwTables& t = *s.tables;
  d = ImageDecoding{};
  const std::uint32_t n = image.min_code_size;
  d.clear_code = 1U << n;
  d.end_code = d.clear_code + 1;
  d.first_free = d.clear_code + 2;
  d.next_free = d.first_free;
  d.code_length = n + 1;
  d.code_mask = (1U << (n + 1)) - 1;
  // Codes below the first table code are one-pixel strings of their own
  // value; the clear and end codes never take the string paths.
  for (std::uint32_t code = 0; code < d.first_free; ++code) {
    t.string_info[code] = 1U | code << string_length_bits;
  }
  t.string_info[d.clear_code] = string_length_unknown;
  t.string_info[d.end_code] = string_length_unknown;
  // Carried into an image, the code before's string is sound only when it
  // is a pixel value of this image that is its own first pixel; it lies in
  // no stream of this image.
  d.old_code = s.old_code;
  d.old_info = (s.old_code < d.first_free && s.first_char == s.old_code ? 1U
                                                                        : string_length_unknown) |
               static_cast<std::uint32_t>(s.first_char) << string_length_bits;
  d.x = image.left;
  d.y = image.top;
  // An image of width 0 has no pixel: its rows never end. Its data is still
  // decoded to the end code, and nothing is drawn.
  d.has_pixels = image.width != 0;
  if (d.has_pixels && image.left < platform::screen_width)
    d.clipped_right = std::min(image.right, platform::screen_width);
  d.next_event = 0;  // the first code works out the first row's end
}

enum class Step { go_on, end_of_image, bad_code };

// A clear code: the table as it began, then the first code after it, written
// as it stands, not looked up and not tested. The frame delay comes between
// a later image's first pixel at the screen origin and the rest.
Step clear_table(Machine& m, PictureSession& s, const ImageDescriptor& image, float frame_delay) {
  ImageDecoding r = s.decoding;
  r.next_free = r.first_free;
  r.code_length = image.min_code_size + 1;
  r.code_mask = (1U << r.code_length) - 1;
  std::uint32_t after = 0;
  do {
    after = read_code(m, s, image, r);
  } while (after == r.clear_code);
  s.decoding = r;
  ImageDecoding& d = s.decoding;
  if (after == d.end_code) return Step::end_of_image;
  show_stream(m, s, image, d.written);
  if (d.has_pixels && d.x == 0 && d.y == 0) {
    platform::store_byte(m.display.framebuffer.bytes[0], static_cast<std::uint8_t>(after));
    if (s.frame_started) {
      pause_for_frame(m, frame_delay);
    } else {
      s.frame_started = true;
    }
  }
  const bool literal = after < d.first_free;
  s.tables->stream[d.written] = static_cast<std::uint8_t>(after);
  d.old_code = after;
  d.old_info = (literal ? 1U : string_length_unknown) | after << string_length_bits;
  d.old_origin = literal ? d.written : no_origin;
  d.written += 1;
  return Step::go_on;
}

// A code whose string_info gives no sound length: the clear and end codes,
// and strings of chains that may loop.
Step irregular_code(Machine& m, PictureSession& s, const ImageDescriptor& image, float frame_delay,
                    std::uint32_t code, std::uint32_t info) {
  ImageDecoding& d = s.decoding;
  if (code == d.end_code) return Step::end_of_image;
  if (code == d.clear_code) return clear_table(m, s, image, frame_delay);
  std::uint32_t first = 0;
  const std::uint32_t length = write_unsound(*s.tables, d, code, first);
  if (length == 0) return Step::bad_code;
  const std::uint32_t at = d.written;
  d.written += length;
  add_entry(*s.tables, d, code, (info & string_length_mask) | first << string_length_bits, at,
            false);
  return Step::go_on;
}

// Every code of the image, up to its end code or a code that cannot be
// decoded. The loop works on a copy of the session's record, which the
// compiler keeps in registers across the stream's stores; the copy goes
// back for each call that reads the record.
Step decode_codes(Machine& m, PictureSession& s, const ImageDescriptor& image, float frame_delay) {
  LzwTables& t = *s.tables;
  std::uint8_t* const stream = t.stream.data();
  ImageDecoding d = s.decoding;
  for (;;) {
    if (d.written >= d.next_event) [[unlikely]] {
      s.decoding = d;
      stream_event(m, s, image);
      d = s.decoding;
    }
    const std::uint32_t code = read_code(m, s, image, d);
    std::uint32_t info = 0;
    if (code < d.next_free) [[likely]] {
      info = t.string_info[code];
    } else if (code == d.next_free) {
      info = d.old_info + 1;
    } else {
      s.decoding = d;
      return Step::bad_code;
    }
    const std::uint32_t length = info & string_length_mask;
    const std::uint32_t at = d.written;
    if (length == 1) {
      stream[at] = static_cast<std::uint8_t>(code);
    } else if (length > longest_string) [[unlikely]] {
      s.decoding = d;
      const Step step = irregular_code(m, s, image, frame_delay, code, info);
      d = s.decoding;
      if (step != Step::go_on) return step;
      continue;
    } else if (code != d.next_free) [[likely]] {
      write_table_string(t, code, length, at);
    } else {
      write_repeat(t, at, length, d.old_code, d.old_info, d.old_origin);
    }
    d.written = at + length;
    add_entry(t, d, code, info, at, true);
  }
}

}  // namespace

DecodeResult decode_image(Machine& m, PictureSession& s, const ImageDescriptor& image,
                          float frame_delay) {
  // Codes of 13 bits and more are beyond the 12-bit tables.
  if (image.min_code_size > largest_min_code_size) {
    s.decoding = ImageDecoding{};
    return DecodeResult::bad_code;
  }
  begin_image(s, image);
  const Step step = decode_codes(m, s, image, frame_delay);
  // The pixels decoded so far stay, whatever stopped the image.
  show_stream(m, s, image, s.decoding.written);
  s.old_code = static_cast<std::uint16_t>(s.decoding.old_code);
  s.first_char = static_cast<std::uint16_t>(s.decoding.old_info >> string_length_bits);
  return step == Step::end_of_image ? DecodeResult::end_of_image : DecodeResult::bad_code;
}

}  // namespace picture
