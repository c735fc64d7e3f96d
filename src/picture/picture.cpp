#include "picture/picture.h"

#include "platform/machine.h"

namespace picture {

// Stand-in until the loader lands: the call is traced and shows nothing.
void show_picture(platform::Machine& m, std::string& file_name, float) {
  m.host.trace("picture " + file_name);
}

}  // namespace picture
