#pragma once
// GIF's LZW decoding, straight into the framebuffer.

#include "picture/session.h"

namespace platform {
struct Machine;
}

namespace picture {

enum class DecodeResult {
  // The end code was read. The file stands just behind the data sub-block
  // that held it; the rest of that sub-block is dropped.
  end_of_image,
  // A code that cannot be decoded: a data code above next_free, a string
  // longer than the stack (a chain that loops), or a minimum code size above
  // 11. The pixels written so far stay.
  bad_code,
};

// Decodes one image whose data begins at the file's position (the size byte
// of its first data sub-block), writing each pixel at its place in the
// image's rectangle, row by row or in the four interlace passes, clipped at
// the screen's edges only. Pauses `frame_delay` seconds after the first pixel
// of each later image that begins at the screen origin. Data that ends
// before the end code ends the program with "Illegal function call".
DecodeResult decode_image(platform::Machine& m, PictureSession& s, const ImageDescriptor& image,
                          float frame_delay);

}  // namespace picture
