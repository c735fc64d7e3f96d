
#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "previous_loader.h"
#include "session.h"

namespace previous_loader {

namespace {

using platform::Machine;

constexpr std::uint8_t image_introducer = 0x2C;      // ','
constexpr std::uint8_t extension_introducer = 0x21;  // '!'
constexpr std::uint8_t trailer = 0x3B;               // ';'
constexpr std::uint8_t table_follows = 0x80;
constexpr std::uint8_t interlace_flag = 0x40;
constexpr std::uint8_t table_size_bits = 0x07;
constexpr std::size_t probe_bytes = 16;

// A host read that failed is a fatal error; the data read as zeros meanwhile.
void check_file(Machine& m, const PictureSession& s) {
  if (s.file.failure != 0)
    platform::fatal_error(m, s.file.failure, platform::FaultSite::picture_data, s.file_name);
}

// A loader message: one line at the text cursor, and the host's report line
// naming the file.
void loader_message(Machine& m, const PictureSession& s, std::string_view message) {
  platform::print_line(m, message);
  m.host.report(std::string(s.file_name) + ": " + std::string(message));
}

// The existence probe: a file whose first 16 bytes are all 0 counts as none.
bool probe_finds_picture(PictureSession& s) {
  std::array<std::uint8_t, probe_bytes> first{};
  platform::peek_bytes(s.file, first.data(), first.size());
  return std::any_of(first.begin(), first.end(), [](std::uint8_t b) { return b != 0; });
}

bool read_signature(PictureSession& s) {
  std::array<std::uint8_t, 6> header{};  // "GIF" and a version not looked at
  read_block(s, header.data(), header.size());
  return header[0] == 'G' && header[1] == 'I' && header[2] == 'F';
}

// A colour table of 2^((flags AND 7) + 1) entries becomes the table in force.
void read_colour_table(PictureSession& s, std::uint8_t flags) {
  s.colour_count = static_cast<std::int16_t>(2 << (flags & table_size_bits));
  read_block(s, s.colour_table.data(), 3 * static_cast<std::size_t>(s.colour_count));
  s.table_in_force = true;
}

void read_screen_descriptor(PictureSession& s) {
  read_word(s);  // logical screen width and height, ignored
  read_word(s);
  const std::uint8_t flags = read_byte(s);
  read_byte(s);  // background colour, ignored
  read_byte(s);  // pixel aspect ratio, ignored
  if (flags & table_follows) read_colour_table(s, flags);
}

// The label and every data sub-block up to the empty one, unread.
void skip_extension(PictureSession& s) {
  read_byte(s);  // the label
  for (;;) {
    const std::uint8_t size = read_byte(s);
    read_block(s, s.decoding.block_bytes.data(), size);
    if (size == 0) return;
  }
}

ImageDescriptor read_image_descriptor(PictureSession& s, bool& local_table) {
  ImageDescriptor image;
  image.left = read_word(s);
  image.top = read_word(s);
  image.width = read_word(s);
  image.height = read_word(s);
  image.right = image.left + image.width;
  image.bottom = image.top + image.height;
  const std::uint8_t flags = read_byte(s);
  local_table = (flags & table_follows) != 0;
  if (local_table) read_colour_table(s, flags);
  image.interlaced = (flags & interlace_flag) != 0;
  image.min_code_size = read_byte(s);
  return image;
}

// The table in force, its 8-bit components as the DAC's 6-bit ones, from
// entry 0 on; entries past it keep their colours.
void upload_palette(Machine& m, PictureSession& s) {
  if (s.table_in_force) {
    platform::palette_set_write_index(m, 0);
    const auto components = 3 * static_cast<std::size_t>(s.colour_count);
    for (std::size_t i = 0; i < components; ++i) {
      platform::palette_write_component(m, static_cast<std::uint8_t>(s.colour_table[i] / 4));
    }
  }
  s.screen_prepared = true;
}

enum class BlockResult { go_on, stop };

BlockResult show_image(Machine& m, PictureSession& s, float frame_delay) {
  bool local_table = false;
  const ImageDescriptor image = read_image_descriptor(s, local_table);
  if (!s.screen_prepared) {
    platform::set_graphics_mode(m);
    platform::picture_painted(m, s.file_name, s.file.from_pack);
  }
  upload_palette(m, s);
  if (decode_image(m, s, image, frame_delay) == DecodeResult::end_of_image)
    return BlockResult::go_on;
  return BlockResult::stop;
}

void read_blocks(Machine& m, PictureSession& s, float frame_delay) {
  for (;;) {
    check_file(m, s);
    if (s.file.end_reached) return;
    const std::uint8_t introducer = read_byte(s);
    switch (introducer) {
      case 0: break;
      case image_introducer:
        if (show_image(m, s, frame_delay) == BlockResult::stop) return;
        break;
      case trailer: return;
      case extension_introducer: skip_extension(s); break;
      default: loader_message(m, s, "Unknown GIF extension type."); return;
    }
  }
}

}  // namespace

void show_picture(Machine& m, std::string& file_name, float frame_delay) {
  m.host.trace("picture " + file_name);
  if (file_name.find('.') == std::string::npos) file_name += ".GIF";

  // The file closes and the tables go when the session does, on every return.
  PictureSession s;
  s.file_name = file_name;
  s.tables.reset(new (std::nothrow) LzwTables);
  if (!s.tables) {
    platform::fatal_error(m, platform::error_out_of_memory, platform::FaultSite::picture_tables,
                          s.file_name);
  }
  // The decoder's own tables start at 0; its string lengths are written
  // before they are read.
  s.tables->prefix.fill(0);
  s.tables->suffix.fill(0);
  s.tables->stack.fill(0);

  m.host.file_wanted(file_name);
  const int opened = platform::open_game_file(m.host, s.file, file_name, m.pack_folder);
  if (opened == platform::error_file_not_found) {
    platform::picture_missing(m, s.file_name);
    loader_message(m, s, "File Not Found");
    return;
  }
  if (opened != 0) {
    platform::fatal_error(m, opened, platform::FaultSite::picture_open, s.file_name);
  }
  const bool found = probe_finds_picture(s);
  check_file(m, s);
  if (!found) {
    platform::picture_missing(m, s.file_name);
    loader_message(m, s, "File Not Found");
    return;
  }

  if (!read_signature(s)) {
    check_file(m, s);
    loader_message(m, s, "Not a GIF file.");
    return;
  }
  read_screen_descriptor(s);
  read_blocks(m, s, frame_delay);
}

}  // namespace previous_loader
