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
// written before: so each code keeps that place (its origin) and its first
// 8 pixels (its head). A string of up to 8 pixels, most of them, is one
// store of its head; a longer one is copied from its origin 16 bytes a
// move; no prefix chain is walked link by link, each step waiting on the
// load before it. The stream goes to the screen a row at a time, clipped,
// in the interlace passes, with each row's pause, before every host call
// the decoder makes (a frame's delay, a fatal error, the image's end) and
// when the stream starts again past 64 KiB. The chain is still walked for
// a string with no place in the stream since it started again and, with
// the stack's depth as its limit, for one whose chain is not known to be
// sound, as only malformed data makes.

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
void end_row(Machine& m, Raster& r, const ImageDescriptor& image) {
  if (r.y < platform::screen_height && r.clipped_right > 0) m.host.pause(row_pace);
  if (!image.interlaced) {
    r.y += 1;
  } else {
    r.y += static_cast<std::int32_t>(r.row_step);
    while (r.y >= image.bottom && r.pass < last_pass) {
      ++r.pass;
      constexpr std::int32_t pass_start[] = {0, 0, 4, 2, 1};
      constexpr std::uint32_t pass_step[] = {0, 8, 8, 4, 2};
      r.y = image.top + pass_start[r.pass];
      r.row_step = pass_step[r.pass];
    }
  }
  r.y = std::min(r.y, y_ceiling);
  r.x = image.left;
}

// Puts the stream's pixels not yet shown, up to `upto`, at the cursor,
// clipped at the screen's edges, row by row.
void show_stream(Machine& m, PictureSession& s, const ImageDescriptor& image, std::uint32_t upto) {
  StreamPosition& p = s.decoding.stream;
  Raster& r = s.decoding.raster;
  if (!r.has_pixels) {
    p.shown = upto;
    return;
  }
  std::uint8_t* const fb = m.display.framebuffer.bytes.data();
  const std::uint8_t* const stream = s.tables->stream.data();
  while (p.shown < upto) {
    const auto run = std::min(static_cast<std::uint32_t>(image.right - r.x), upto - p.shown);
    if (r.y < platform::screen_height && r.x < r.clipped_right) {
      const auto visible = std::min(run, static_cast<std::uint32_t>(r.clipped_right - r.x));
      store_run(fb + platform::screen_width * r.y + r.x, stream + p.shown, visible);
    }
    r.x += static_cast<std::int32_t>(run);
    p.shown += run;
    if (r.x == image.right) end_row(m, r, image);
  }
}

// The stream once it has grown to stream_limit: shown, then started again.
// No string may be copied from the old stream's places any more, but the
// code before's string comes along to the new stream's start, so that the
// next entry's string lies in the stream too.
void restart_stream(Machine& m, PictureSession& s, const ImageDescriptor& image) {
  StreamPosition& p = s.decoding.stream;
  show_stream(m, s, image, p.written);
  std::uint8_t* const stream = s.tables->stream.data();
  const std::uint32_t length = info_length(s.decoding.before.info);
  const std::uint32_t kept = length <= longest_string ? length : 0;
  std::memmove(stream, stream + p.written - kept, kept);
  p.written = kept;
  p.shown = kept;
  s.tables->origin.fill(no_origin);
}

// ---- The code reader.

// The next data sub-block, when the current one is used up and a code still
// lacks bits. Image data that ends here ends the program, the pixels
// decoded so far on the screen.
__attribute__((noinline)) void next_sub_block(Machine& m, PictureSession& s,
                                              const ImageDescriptor& image, std::uint32_t written) {
  CodeReader& reader = s.decoding.reader;
  const std::uint8_t size = read_byte(s);
  read_block(s, s.tables->block.data(), size);
  std::memset(s.tables->block.data() + size, 0, 8);
  if (s.file.failure != 0 || size == 0) show_stream(m, s, image, written);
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
  reader.block_length = size;
  reader.block_pos = 0;
}

// Codes are packed lowest bit first and run on across sub-blocks. Bits
// above bits_held are either 0 or the true next bits of this sub-block, so
// taking eight bytes at once and counting only some is sound; the 8 bytes
// past the sub-block's end are 0. False when the sub-block is used up first.
VOLDRAM_INLINE inline bool fill_bits(CodeReader& r, const LzwTables& t, std::uint32_t code_length) {
  while (r.bits_held < code_length) {
    const std::uint32_t left_in_block = r.block_length - r.block_pos;
    if (left_in_block == 0) return false;
    r.bit_buffer |= load_le64(t.block.data() + r.block_pos) << r.bits_held;
    const std::uint32_t take = std::min((63 - r.bits_held) >> 3, left_in_block);
    r.block_pos += take;
    r.bits_held += take * 8;
  }
  return true;
}

// The next code, from as many sub-blocks as it takes; `written` pixels of
// the stream are shown if the data ends.
std::uint32_t read_code(Machine& m, PictureSession& s, const ImageDescriptor& image,
                        std::uint32_t written) {
  CodeReader& r = s.decoding.reader;
  const CodeTable& c = s.decoding.table;
  while (!fill_bits(r, *s.tables, c.code_length)) next_sub_block(m, s, image, written);
  const auto code = static_cast<std::uint32_t>(r.bit_buffer) & c.code_mask;
  r.bit_buffer >>= c.code_length;
  r.bits_held -= c.code_length;
  return code;
}

// ---- The strings.

// A string's first 8 pixels, in the stream's order, the first lowest.
VOLDRAM_INLINE inline void store_head(std::uint8_t* to, std::uint64_t head) {
  if constexpr (std::endian::native == std::endian::big) head = __builtin_bswap64(head);
  std::memcpy(to, &head, sizeof head);
}

// The head of a string `length` long with `head` and one pixel more.
VOLDRAM_INLINE inline std::uint64_t extend_head(std::uint64_t head, std::uint32_t length,
                                                std::uint32_t pixel) {
  if (length >= 8) return head;
  return head | static_cast<std::uint64_t>(pixel & 0xFF) << (8 * length);
}

// `length` bytes from `from`, which ends at or before `to`, so that each
// move reads only what was written before it; up to copy_overrun - 1 bytes
// more are written past the end.
VOLDRAM_INLINE inline void copy_string(std::uint8_t* to, const std::uint8_t* from,
                                       std::uint32_t length) {
  for (;;) {
    std::uint8_t chunk[copy_overrun];
    std::memcpy(chunk, from, copy_overrun);
    std::memcpy(to, chunk, copy_overrun);
    if (length <= copy_overrun) return;
    to += copy_overrun;
    from += copy_overrun;
    length -= copy_overrun;
  }
}

// A sound chain of `length` pixels walked down from `code`, written from
// its last pixel back.
void write_chain(const LzwTables& t, std::uint8_t* to, std::uint32_t code, std::uint32_t length) {
  std::uint8_t* out = to + length - 1;
  while (out != to) {
    const std::uint32_t link = t.link[code];
    *out-- = static_cast<std::uint8_t>(link >> 16);
    code = link & 0xFFFF;
  }
  *out = static_cast<std::uint8_t>(code);
}

// The string of a code with a sound chain more than 8 long, at the
// stream's `at` (a shorter one is its head): copied from its origin, or
// walked once and given `at` as its origin. The code not in the table yet
// (`repeat`) is the code before's string and that string's first pixel; a
// sound string of the code before always lies right before `at` (one
// carried from the image before, or kept when the stream starts again,
// too).
VOLDRAM_INLINE inline void write_long_string(LzwTables& t, std::uint32_t code, std::uint32_t length,
                                             std::uint32_t at, bool repeat) {
  std::uint8_t* const stream = t.stream.data();
  if (repeat) {
    // The code before's string ends where this one begins.
    copy_string(stream + at, stream + at - (length - 1), length - 1);
    stream[at + length - 1] = stream[at];
    return;
  }
  const std::uint32_t from = t.origin[code];
  if (from < stream_limit) [[likely]] {
    copy_string(stream + at, stream + from, length);
  } else {
    write_chain(t, stream + at, code, length);
    t.origin[code] = at;
  }
}

// A string whose chain is not known to be sound, gathered on the stack up to
// its depth. Returns its length, 0 for a chain that loops; its first pixel
// goes into `first`.
std::uint32_t write_unsound(LzwTables& t, const ImageDecoding& d, std::uint32_t code,
                            std::uint32_t& first) {
  std::uint32_t cur = code;
  std::uint32_t depth = 0;
  if (code == d.table.next_free) {
    cur = d.before.code;
    t.stack[0] = static_cast<std::uint16_t>(info_first(d.before.info));
    depth = 1;
  }
  while (cur >= d.table.first_free) {
    // A chain longer than the stack loops: only malformed data has one.
    if (depth == lzw_table_size) return 0;
    t.stack[depth++] = static_cast<std::uint16_t>(t.link[cur] >> 16);
    cur = t.link[cur] & 0xFFFF;
  }
  std::uint8_t* const start = t.stream.data() + d.stream.written;
  std::uint8_t* out = start;
  *out++ = static_cast<std::uint8_t>(cur);
  while (depth > 0) *out++ = static_cast<std::uint8_t>(t.stack[--depth]);
  first = cur;
  return static_cast<std::uint32_t>(out - start);
}

// ---- The table.

// The entry for the code before and the first pixel of `code`'s string,
// which begins at `at`, right after the code before's; then `code` is the
// code before. A sound string of the code before always lies in the stream
// (one carried from the image before or kept when the stream starts again
// too), so the entry's string is there; for an unsound one its place is
// never read.
VOLDRAM_INLINE inline void add_entry(LzwTables& t, CodeTable& c, std::uint32_t& old_code,
                                     std::uint32_t& old_info, std::uint64_t& old_head,
                                     std::uint32_t code, std::uint32_t info, std::uint64_t head,
                                     std::uint32_t at) {
  // A full table's entries go to the spare one past its end.
  const std::uint32_t entry = c.next_free;
  const std::uint32_t first = info_first(info);
  const std::uint32_t old_length = info_length(old_info);
  t.link[entry] = old_code | first << 16;
  // Only a string longer than 8 is copied from its origin.
  if (old_length < 8) {
    t.head[entry] = old_head | static_cast<std::uint64_t>(first & 0xFF) << (8 * old_length);
  } else {
    t.head[entry] = old_head;
    t.origin[entry] = at - old_length;
  }
  t.info[entry] = old_info + string_info(1, 0);
  if (++c.next_free > c.code_mask) [[unlikely]] {
    if (c.code_length < max_code_length) {
      ++c.code_length;
      c.code_mask = 2 * c.code_mask + 1;
    } else {
      c.next_free = lzw_table_size;
    }
  }
  old_code = code;
  old_info = info;
  old_head = head;
}

// ---- The image.

// The record for an image's decoding, with the codes of its code size and
// the code carried over from the image before.
void begin_image(PictureSession& s, const ImageDescriptor& image) {
  ImageDecoding& d = s.decoding;
  LzwTables& t = *s.tables;
  d = ImageDecoding{};
  CodeTable& c = d.table;
  const std::uint32_t n = image.min_code_size;
  c.clear_code = 1U << n;
  c.end_code = c.clear_code + 1;
  c.first_free = c.clear_code + 2;
  c.next_free = c.first_free;
  c.code_length = n + 1;
  c.code_mask = (1U << (n + 1)) - 1;
  // Codes below the first table code are one-pixel strings of their own
  // value; the clear and end codes never take the string paths.
  for (std::uint32_t code = 0; code < c.first_free; ++code) {
    t.head[code] = code & 0xFFU;
    t.info[code] = string_info(1, code);
  }
  t.info[c.clear_code] = string_info(string_length_unknown, 0);
  t.info[c.end_code] = string_info(string_length_unknown, 0);
  // Carried into an image, the code before's string is sound only when it
  // is a pixel value of this image that is its own first pixel; it lies in
  // no stream of this image.
  PreviousCode& old = d.before;
  old.code = s.old_code;
  old.head = s.old_code & 0xFFU;
  old.info = string_info(
      s.old_code < c.first_free && s.first_char == s.old_code ? 1U : string_length_unknown,
      s.first_char);
  Raster& r = d.raster;
  r.x = image.left;
  r.y = image.top;
  // An image of width 0 has no pixel: its rows never end. Its data is still
  // decoded to the end code, and nothing is drawn.
  r.has_pixels = image.width != 0;
  if (r.has_pixels && image.left < platform::screen_width)
    r.clipped_right = std::min(image.right, platform::screen_width);
  // The code before's pixel goes first in the stream, as if just written;
  // it is not shown again.
  s.tables->stream[0] = static_cast<std::uint8_t>(s.old_code);
  d.stream.written = 1;
  d.stream.shown = 1;
}

enum class Step { go_on, end_of_image, bad_code };

// A clear code: the table as it began, then the first code after it, written
// as it stands, not looked up and not tested. The frame delay comes between
// a later image's first pixel at the screen origin and the rest.
Step clear_table(Machine& m, PictureSession& s, const ImageDescriptor& image, float frame_delay) {
  ImageDecoding& d = s.decoding;
  CodeTable& c = d.table;
  c.next_free = c.first_free;
  c.code_length = image.min_code_size + 1;
  c.code_mask = (1U << c.code_length) - 1;
  std::uint32_t after = 0;
  do {
    after = read_code(m, s, image, d.stream.written);
  } while (after == c.clear_code);
  if (after == c.end_code) return Step::end_of_image;
  show_stream(m, s, image, d.stream.written);
  if (d.raster.has_pixels && d.raster.x == 0 && d.raster.y == 0) {
    platform::store_byte(m.display.framebuffer.bytes[0], static_cast<std::uint8_t>(after));
    if (s.frame_started) {
      pause_for_frame(m, frame_delay);
    } else {
      s.frame_started = true;
    }
  }
  const bool literal = after < c.first_free;
  s.tables->stream[d.stream.written] = static_cast<std::uint8_t>(after);
  d.before.code = after;
  d.before.info = string_info(literal ? 1U : string_length_unknown, after);
  d.before.head = after & 0xFFU;
  d.stream.written += 1;
  return Step::go_on;
}

// A code whose string gives no sound length: the clear and end codes,
// and strings of chains that may loop.
Step irregular_code(Machine& m, PictureSession& s, const ImageDescriptor& image, float frame_delay,
                    std::uint32_t code, std::uint32_t info) {
  ImageDecoding& d = s.decoding;
  if (code == d.table.end_code) return Step::end_of_image;
  if (code == d.table.clear_code) return clear_table(m, s, image, frame_delay);
  std::uint32_t first = 0;
  const std::uint32_t length = write_unsound(*s.tables, d, code, first);
  if (length == 0) return Step::bad_code;
  const std::uint32_t at = d.stream.written;
  d.stream.written += length;
  add_entry(*s.tables, d.table, d.before.code, d.before.info, d.before.head, code,
            string_info(info_length(info), first), 0, at);
  return Step::go_on;
}

// Why the code loop stopped.
enum class Stop {
  stream_full,  // the stream must start again
  sub_block,    // the sub-block is used up before a code
  irregular,    // a code whose string gives no sound length, taken
  bad_code,     // a data code above next_free, taken
};

// The codes of sound strings, until something needs a call: the loop makes
// none, so that the compiler keeps the record's changing parts in
// registers across the stream's stores. They go back on return. A code
// that stops it is in `code` and its string's info in `info`.
// GCC packs the loop's values into vector registers if let; this keeps
// them in plain ones.
#if defined(__GNUC__) && !defined(__clang__)
#define VOLDRAM_SCALAR_LOOP __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define VOLDRAM_SCALAR_LOOP
#endif
__attribute__((noinline)) VOLDRAM_SCALAR_LOOP Stop run_codes(ImageDecoding& d, LzwTables& t,
                                                             std::uint32_t& stop_code,
                                                             std::uint32_t& stop_info) {
  CodeTable c = d.table;
  CodeReader r = d.reader;
  std::uint32_t old_code = d.before.code;
  std::uint32_t old_info = d.before.info;
  std::uint64_t old_head = d.before.head;
  std::uint32_t written = d.stream.written;
  Stop stop = Stop::stream_full;
  for (;;) {
    // The stream's room is looked at when bits are taken, before a long
    // string and before an irregular code: past stream_limit go at most 63
    // codes of up to 8 pixels and one longer string.
    if (r.bits_held < c.code_length) [[unlikely]] {
      if (written >= stream_limit) break;
      if (!fill_bits(r, t, c.code_length)) {
        stop = Stop::sub_block;
        break;
      }
    }
    const std::uint32_t code = static_cast<std::uint32_t>(r.bit_buffer) & c.code_mask;
    r.bit_buffer >>= c.code_length;
    r.bits_held -= c.code_length;
    std::uint32_t info = 0;
    std::uint64_t head = 0;
    const bool repeat = code == c.next_free;
    if (code < c.next_free) [[likely]] {
      info = t.info[code];
      head = t.head[code];
    } else if (repeat) {
      info = old_info + string_info(1, 0);
      head = extend_head(old_head, info_length(old_info), info_first(old_info));
    } else {
      stop = Stop::bad_code;
      stop_code = code;
      break;
    }
    const std::uint32_t length = info_length(info);
    const std::uint32_t at = written;
    if (info < string_info(9, 0)) [[likely]] {
      store_head(&t.stream[at], head);
    } else if (length <= longest_string) {
      if (at >= stream_limit) [[unlikely]] {
        // No room for a long string: the code goes back to the reader, to
        // be read again once the stream has started again.
        r.bit_buffer = r.bit_buffer << c.code_length | code;
        r.bits_held += c.code_length;
        break;
      }
      write_long_string(t, code, length, at, repeat);
    } else {
      stop = Stop::irregular;
      stop_code = code;
      stop_info = info;
      break;
    }
    written = at + length;
    add_entry(t, c, old_code, old_info, old_head, code, info, head, at);
  }
  d.table = c;
  d.reader = r;
  d.before.code = old_code;
  d.before.info = old_info;
  d.before.head = old_head;
  d.stream.written = written;
  return stop;
}

// Every code of the image, up to its end code or a code that cannot be
// decoded.
Step decode_codes(Machine& m, PictureSession& s, const ImageDescriptor& image, float frame_delay) {
  for (;;) {
    std::uint32_t code = 0;
    std::uint32_t info = 0;
    switch (run_codes(s.decoding, *s.tables, code, info)) {
      case Stop::stream_full: restart_stream(m, s, image); break;
      case Stop::sub_block: next_sub_block(m, s, image, s.decoding.stream.written); break;
      case Stop::irregular: {
        // Its string may be as long as any: room for it first.
        if (s.decoding.stream.written >= stream_limit) restart_stream(m, s, image);
        const Step step = irregular_code(m, s, image, frame_delay, code, info);
        if (step != Step::go_on) return step;
        if (s.decoding.stream.written >= stream_limit) restart_stream(m, s, image);
        break;
      }
      case Stop::bad_code: return Step::bad_code;
    }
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
  show_stream(m, s, image, s.decoding.stream.written);
  s.old_code = static_cast<std::uint16_t>(s.decoding.before.code);
  s.first_char = static_cast<std::uint16_t>(info_first(s.decoding.before.info));
  return step == Step::end_of_image ? DecodeResult::end_of_image : DecodeResult::bad_code;
}

}  // namespace picture
