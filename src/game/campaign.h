#pragma once
// The game's main procedure: the title, the maps, the four stages in order
// and the screens between them.

namespace platform {
struct Machine;
}

namespace game {

// Returns after the wait on the run's last screen, the ending or the defeat.
void run_campaign(platform::Machine& m);

}  // namespace game
