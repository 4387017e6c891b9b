/*
 * Checks three small helpers: random choice from a container, replacement of one vector
 * coordinate, and time text. The picking tests keep an engine::World alive, since the draws depend
 * on its seed; the vector and time tests need no world and compare plain results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/util/enumerable_extension.h"
#include "game/util/time_format.h"
#include "game/util/vector_extension_methods.h"

namespace {

using engine::math::Vector3;
using game::EnumerableExtension;
using game::VectorExtensionMethods;

TEST(EnumerableExtension, OneElementIsAlwaysPicked) {
  engine::World w;
  std::vector<std::string> one{"only"};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(EnumerableExtension::PickRandom(one), "only");
}

TEST(EnumerableExtension, DrawsTheIndexWithTheWorldsIntegerRange) {
  // Item i holds 10 + i, so a drawn index can be compared as 10 + Range(0, 5) below.
  std::list<int> items{10, 11, 12, 13, 14};
  std::vector<int> picks, expected;
  {
    engine::WorldOptions o;
    o.seed = 7;
    engine::World w(std::move(o));
    for (int i = 0; i < 50; ++i) picks.push_back(EnumerableExtension::PickRandom(items));
  }
  {
    // The first world is gone by now; the same seed starts the same sequence again.
    engine::WorldOptions o;
    o.seed = 7;
    engine::World w(std::move(o));
    for (int i = 0; i < 50; ++i) expected.push_back(10 + engine::Random::Range(0, 5));
  }
  EXPECT_EQ(picks, expected);
  // Fifty draws hit all five items, so the last index, 4, is reachable too.
  EXPECT_EQ(std::set<int>(picks.begin(), picks.end()).size(), 5u);
}

TEST(VectorExtensionMethods, ReplaceOneCoordinateAndKeepTheOthersBitForBit) {
  Vector3 v{0.1f, -3.75e-12f, 1e30f};
  Vector3 y = VectorExtensionMethods::WithY(v, 4);
  Vector3 x = VectorExtensionMethods::WithX(v, -2);
  EXPECT_EQ(std::memcmp(&y.x, &v.x, sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(&y.z, &v.z, sizeof(float)), 0);
  EXPECT_EQ(y.y, 4);
  EXPECT_EQ(x, (Vector3{-2, v.y, v.z}));
}

TEST(TimeFormat, MinutesSecondsAndHundredths) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Hundredths are cut, not rounded: 59.999 stays at 99. 0.29f lies just under 0.29, yet must not
  // drop to 28. Minutes run past 99, and negative time shows as zero.
  for (const Case& c : std::vector<Case>{{0, "00:00:00"},
                                         {1.23f, "00:01:23"},
                                         {0.29f, "00:00:29"},
                                         {59.999f, "00:59:99"},
                                         {70, "01:10:00"},
                                         {754.5f, "12:34:50"},
                                         {1800, "30:00:00"},
                                         {6000, "100:00:00"},
                                         {-3, "00:00:00"}}) {
    EXPECT_EQ(game::TimeFormat::Format(c.seconds), c.text) << c.seconds;
  }
}

}  // namespace
