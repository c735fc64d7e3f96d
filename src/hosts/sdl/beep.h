#pragma once
// The beep: a short square wave through SDL audio, queued so that nobody
// waits for it. Where there is no audio device it is silent.

#include <SDL.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace hosts::sdl {

struct Beeper {
  SDL_AudioDeviceID device = 0;  // 0: no sound
  std::vector<std::int16_t> tone;
  std::mutex lock;
  bool playing = false;
};

// Opens the default output; leaves the beeper silent when there is none.
void open_beeper(Beeper& b);
void close_beeper(Beeper& b);

// Any thread: starts a tone unless one is still sounding.
void start_beep(Beeper& b);

// Main thread, now and then: lets the device rest once the tone is over, so
// that a silent game costs the audio thread nothing.
void rest_beeper(Beeper& b);

// The samples of one tone: `seconds` of a square wave at `hz`, then a short
// silence so that the device's last buffer ends quietly.
std::vector<std::int16_t> square_wave(int sample_rate, double hz, double seconds);

}  // namespace hosts::sdl
