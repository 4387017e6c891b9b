/*
 * Checks that WithY replaces y alone.
 */
#include <gtest/gtest.h>

#include "game/util/vector_extension_methods.h"
TEST(VectorExtensionMethods, WithYKeepsOtherCoordinates) {
  // Distinct values, none equal to 9, so a swapped coordinate fails.
  engine::math::Vector3 v{1.5f, 2, -3.25f};
  auto w = game::VectorExtensionMethods::WithY(v, 9);
  EXPECT_EQ(w.x, v.x);
  EXPECT_EQ(w.z, v.z);
  EXPECT_EQ(w.y, 9);
}
