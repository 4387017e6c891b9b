/*
 * Checks that bad layers and road sizes trip an assertion. Each case is a lambda without captures,
 * stored as a plain function pointer, and those that need a world make their own inside the call.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/road_mesh.h"

namespace {

// Parameters only code can get wrong stop a debug build at the call; release builds carry on.
TEST(Asserts, CreationParametersOnlyCodeGetsWrongStopDebugBuilds) {
  // The threadsafe style runs the test binary afresh for each death check instead of carrying on
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    void (*call)();
  };
  const Case cases[] = {
      {"layer past 31",
       [] {
         engine::World w;
         engine::GameObject::Create("x")->SetLayer(32);
       }},
      {"negative layer in the collision matrix",
       [] {
         engine::World w;
         engine::Physics::IgnoreLayerCollision(-1, 3);
       }},
      {"road without segments",
       [] { engine::RoadMesh::Along([](float t) { return engine::math::Vector3(0, 0, t); }, 0, 8); }},
      {"road without width", [] { engine::RoadMesh::Straight(10, 0); }},
  };
  for (const Case& c : cases) EXPECT_DEBUG_DEATH(c.call(), "assertion") << c.what;
}

}  // namespace
