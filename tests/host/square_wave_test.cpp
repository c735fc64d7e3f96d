#include <gtest/gtest.h>

#include "hosts/sdl/beep.h"

TEST(Beep, ASquareWaveNear800HzThenQuiet) {
  const auto samples = hosts::sdl::square_wave(44100, 800.0, 0.15);
  const std::size_t sounding = 6615;  // 0.15 s
  ASSERT_GT(samples.size(), sounding);
  int flips = 0;
  for (std::size_t i = 1; i < sounding; ++i)
    flips += (samples[i] > 0) != (samples[i - 1] > 0) ? 1 : 0;
  EXPECT_NEAR(flips, 2 * 800 * 0.15, 2);
  for (std::size_t i = sounding; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << i;
}
