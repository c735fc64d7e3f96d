#pragma once
// The picture loader as it was before its decoder copied strings from its
// own output: kept whole (file reading, blocks and the chain-walking LZW
// decoder) as a second opinion that tests and the differential fuzz target
// compare the game's loader with. It takes no checker's notes.

#include <string>

namespace platform {
struct Machine;
}

namespace previous_loader {

void show_picture(platform::Machine& m, std::string& file_name, float frame_delay);

}  // namespace previous_loader
