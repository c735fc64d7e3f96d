// voldram: the game in a window.

#include "main.h"
#include "platform/host/sdl/window.h"

int main() { platform::sdl::run_window_host(run_program); }
