#include <gtest/gtest.h>

#include "platform/rng.h"

using namespace platform;

TEST(Rng, KnownVectors) {
  Rng rng;
  EXPECT_FLOAT_EQ(next(rng), 11837123.0f / 16777216.0f);
  EXPECT_FLOAT_EQ(11837123.0f / 16777216.0f, 0.7055475f);

  Rng zero;
  reseed(zero, 0.0);
  EXPECT_EQ(zero.rng_state, 0u);
  EXPECT_EQ(next(zero), 12820163.0f / 16777216.0f);

  Rng one;
  reseed(one, 1.0);
  EXPECT_EQ(one.rng_state, 4190208u);
}

TEST(Rng, ReseedKeepsTheLowByte) {
  Rng rng;
  reseed(rng, 1.0);
  EXPECT_EQ(next(rng), 12832451.0f / 16777216.0f);
  reseed(rng, 1.0);
  EXPECT_EQ(next(rng), 11442298.0f / 16777216.0f);
}

TEST(Rng, ResultIsBelowOneAndExact) {
  Rng rng;
  for (int i = 0; i < 100000; ++i) {
    const float r = next(rng);
    ASSERT_LT(r, 1.0f);
    ASSERT_EQ(static_cast<std::uint32_t>(r * 16777216.0f), rng.rng_state);
  }
}
