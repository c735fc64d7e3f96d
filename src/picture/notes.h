#pragma once
// What one show_picture call met in its file, for the picture checker. The
// game passes no record and nothing of this is read in play.

#include <cstdint>
#include <vector>

#include "picture/session.h"

namespace picture {

struct ImageNote {
  std::uint64_t offset = 0;  // of the image's introducer
  ImageDescriptor image;
  std::int16_t table_entries = 0;  // of the colour table in force; 0 for none
  bool local_table = false;        // the image brings its own
};

// Where a call stopped short of a trailer, and why.
enum class StopReason : std::uint8_t {
  none,           // a trailer, or the end of the file at a block boundary
  unknown_block,  // an introducer of no block
  bad_code,       // image data that cannot be decoded
  data_ended,     // image data ended before its end code (the fatal error)
};

struct PictureNotes {
  std::vector<ImageNote> images;
  bool global_table = false;
  std::int16_t global_entries = 0;
  bool table_cut_short = false;  // the file ended inside a colour table
  StopReason stop = StopReason::none;
  std::uint64_t stop_offset = 0;  // the byte where it stopped
  std::uint8_t unknown_introducer = 0;
  // From the graphic control and application extensions, which the game
  // skips: a transparent entry, frame delays, an animation's loop.
  int transparent_entry = -1;  // the first one marked, -1 for none
  int delayed_frames = 0;      // control blocks that ask for a delay
  bool loops = false;          // a NETSCAPE2.0 or ANIMEXTS1.0 block
};

}  // namespace picture
