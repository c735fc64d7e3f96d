#pragma once
// The game's main procedure: the title, the maps, the four stages in order
// and the screens between them.

#include <string_view>

namespace platform {
struct Machine;
}

namespace game {

// The pictures of the campaign outside the stage table.
inline constexpr std::string_view title_picture = "intro1.gif";
inline constexpr std::string_view first_map_picture = "map1.gif";
inline constexpr std::string_view defeat_picture = "lose1.gif";

// Returns after the wait on the run's last screen, the ending or the defeat.
void run_campaign(platform::Machine& m);

}  // namespace game
