#pragma once
// The picture loader: shows one GIF file from the current directory.

#include <string>

namespace platform {
struct Machine;
}

namespace picture {

// Reads the GIF file `file_name` (".GIF" is appended to a name without a full
// stop, and the caller's string keeps it), loads its colour table into the
// palette and draws its images over the screen. Failures are reported on the
// screen with one line, and the call returns; the caller carries on.
void show_picture(platform::Machine& m, std::string& file_name, float frame_delay);

struct PictureNotes;

// The same call, noting in `notes` (when given) the file's images, its
// colour tables and where it stopped, for the picture checker.
void show_picture(platform::Machine& m, std::string& file_name, float frame_delay,
                  PictureNotes* notes);

}  // namespace picture
