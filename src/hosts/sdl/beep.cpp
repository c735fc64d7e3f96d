#include "hosts/sdl/beep.h"

#include "hosts/sdl/system.h"

namespace hosts::sdl {

namespace {

constexpr double tone_hz = 800.0;
constexpr double tone_seconds = 0.15;
constexpr double tail_seconds = 0.05;
constexpr std::int16_t amplitude = 6000;

}  // namespace

std::vector<std::int16_t> square_wave(int sample_rate, double hz, double seconds) {
  const auto sounding = static_cast<std::size_t>(sample_rate * seconds);
  const auto total = sounding + static_cast<std::size_t>(sample_rate * tail_seconds);
  std::vector<std::int16_t> samples(total, 0);
  for (std::size_t i = 0; i < sounding; ++i) {
    const double cycles = static_cast<double>(i) * hz / sample_rate;
    const bool high = cycles - static_cast<double>(static_cast<long>(cycles)) < 0.5;
    samples[i] = high ? amplitude : static_cast<std::int16_t>(-amplitude);
  }
  return samples;
}

void open_beeper(Beeper& b) {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  b.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (b.device == 0) return;
  b.tone = square_wave(have.freq, tone_hz, tone_seconds);
}

void close_beeper(Beeper& b) {
  if (b.device != 0) SDL_CloseAudioDevice(b.device);
  b.device = 0;
}

void start_beep(Beeper& b) {
  if (b.device == 0) return;
  const std::lock_guard guard(b.lock);
  if (SDL_GetQueuedAudioSize(b.device) > 0) return;  // the last one is still sounding
  SDL_QueueAudio(b.device, b.tone.data(),
                 static_cast<Uint32>(b.tone.size() * sizeof(std::int16_t)));
  SDL_PauseAudioDevice(b.device, 0);
  b.playing = true;
}

void rest_beeper(Beeper& b) {
  if (b.device == 0) return;
  const std::lock_guard guard(b.lock);
  if (b.playing && SDL_GetQueuedAudioSize(b.device) == 0) {
    SDL_PauseAudioDevice(b.device, 1);
    b.playing = false;
  }
}

}  // namespace hosts::sdl
