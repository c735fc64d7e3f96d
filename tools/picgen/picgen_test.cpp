#include <gtest/gtest.h>
TEST(Picgen, Placeholder) {}
