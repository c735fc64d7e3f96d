#pragma once
// The program as both hosts run it.

namespace platform {
struct Machine;
}

// Plays the campaign from the title to its last screen, then ends the
// program. Does not return.
[[noreturn]] void run_program(platform::Machine& m);
