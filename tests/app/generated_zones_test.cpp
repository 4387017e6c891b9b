/*
 * Tests what the level generator makes of a road description: which roads it refuses, where it
 * puts camera zones and which way they look, and where tutorial triggers land. Desc, Curve and
 * Flat build the input, and Zones and CameraDirection read the generated scene back, so the checks
 * rest on the scene's JSON and not on the generator's internals.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/tools/camera_zone_placer.h"
#include "app/tools/level_generator.h"
#include "engine/math/math_json.h"
#include "engine/math/quaternion.h"
#include "game/camera/camera_trigger.h"

namespace {
using engine::math::Quaternion;
using engine::math::Vector3;
using nlohmann::json;

json Desc(json features, json extra = json::object()) {
  json d = {{"name", "T"}, {"world", "countryside"}, {"features", features}, {"runout", 40}};
  // Keys in `extra` replace the defaults above as well as adding new ones.
  d.update(extra);
  return d;
}

json Curve(float angle, float length = 80) {
  return {{"type", "curve"}, {"length", length}, {"angle", angle}};
}
json Flat(float length) { return {{"type", "flat"}, {"length", length}}; }

TEST(RoadHeadingGuard, ARoadTurningPastSidewaysIsRefusedNamingTheFeature) {
  struct Case {
    const char* what;
    json features;
    const char* refused;  // nullptr: accepted
  };
  // Headings add up along the road. The first case goes 90, -90, 0 and passes, so exactly 90
  // either way is allowed; 60 + 40 = 100 is refused at the curve that crosses the limit. Feature
  // numbers count from 0 and include the flats. The single curve needs json::array, since braces
  // around one value need not make a list.
  const std::vector<Case> cases{
      {"a right angle each way", {Curve(90), Flat(20), Curve(-180), Flat(20), Curve(90)}, nullptr},
      {"one curve too far", {Flat(20), Curve(100)}, "feature 1 (curve)"},
      {"two curves adding up", {Curve(60), Flat(20), Curve(40)}, "feature 2 (curve)"},
      {"to the left", json::array({Curve(-95)}), "feature 0 (curve)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.refused) {
      EXPECT_NO_THROW(app::BuildRoad(Desc(c.features)));
      continue;
    }
    try {
      app::GenerateLevelScene(Desc(c.features));
      // Reached only when nothing was thrown; an exception of another type also fails the test.
      ADD_FAILURE() << "accepted a road heading backwards";
    } catch (const std::invalid_argument& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(c.refused), std::string::npos) << m;
      EXPECT_NE(m.find("90"), std::string::npos) << m;
    }
  }
}

// The camera zones of a generated scene, in road order.
std::vector<json> Zones(const json& scene) {
  std::vector<json> r;
  for (const json& o : scene["objects"])
    for (const json& c : o.value("components", json::array()))
      if (c["type"] == "CameraTrigger") r.push_back(o);
  return r;
}

// The camera direction a generated zone gives, from its rotation.
Vector3 CameraDirection(const json& zone) {
  const Quaternion q = Quaternion::Euler(zone["transform"]["rotation"].get<Vector3>());
  // The zone stores its direction as a rotation, so the forward vector is turned by it and then
  // converted by the trigger's own function.
  return game::CameraTrigger::OffsetFor(q * Vector3::forward());
}

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST(CameraZonePlacer, TurnsClimbsJumpsAndBridgesGetPresetsTurnedWithTheRoad) {
  const game::CameraTrigger presets;
  const Vector3 behind = Vector3{0, 0.5f, -1}.normalized();
  json scene =
      app::GenerateLevelScene(Desc({Flat(60),
                                    Curve(40, 100),  // right: camera on the outside
                                    Flat(60),        // back behind
                                    {{"type", "hill"}, {"length", 100}, {"height", 20}},  // steep climb
                                    {{"type", "hill"}, {"length", 100}, {"height", 4}},   // gentle: nothing
                                    {{"type", "jump"}, {"gap", 10}},
                                    Flat(60)}));
  const std::vector<json> zones = Zones(scene);
  // The curve, the steep hill and the jump each give two zones, one for their preset and one
  // returning the camera behind. The gentle hill, equally long but a fifth as high, gives none.
  ASSERT_EQ(zones.size(), 6u);
  const float heading = 40;  // after the curve
  // The first preset is not turned, because its zone lies before the curve, where the heading is
  // still 0. The others follow the curve and turn by its 40 degrees.
  const std::vector<Vector3> expected{
      presets.toFwdRight.normalized(),
      Quaternion::Euler(0, heading, 0) * behind,
      Quaternion::Euler(0, heading, 0) * presets.to60Left.normalized(),
      Quaternion::Euler(0, heading, 0) * behind,
      Quaternion::Euler(0, heading, 0) * presets.toLeft.normalized(),
      Quaternion::Euler(0, heading, 0) * behind,
  };
  for (std::size_t i = 0; i < zones.size(); ++i) {
    SCOPED_TRACE(zones[i]["name"].get<std::string>());
    ExpectNear(CameraDirection(zones[i]), expected[i]);
    // Relies on the collider being the zone object's first component.
    const json& box = zones[i]["components"][0];
    EXPECT_TRUE(box["isTrigger"].get<bool>());
  }
  // The first zone sits ahead of its curve, which begins 60 m along the road.
  const Vector3 first = zones[0]["transform"]["position"].get<Vector3>();
  EXPECT_NEAR(first.z, 60 - app::kZoneLead, 0.5f);
  EXPECT_NEAR(first.x, 0, 1e-3f);
}

TEST(TutorialZonePlacer, TriggersSitOnTheRoadAtTheirDistancesAndBadListsAreRefused) {
  json scene = app::GenerateLevelScene(Desc(json::array({Flat(100)}), {{"tutorialTriggers", {30, 70}}}));
  std::vector<float> at;
  for (const json& o : scene["objects"])
    for (const json& c : o.value("components", json::array()))
      if (c["type"] == "TutorialTrigger") at.push_back(o["transform"]["position"][2].get<float>());
  // The road is one straight flat along z, so a trigger's z equals its distance along the road.
  EXPECT_EQ(at, (std::vector<float>{30, 70}));

  // In turn: not a list, not a number, before the start, and far past the 100 m flat and its 40 m
  // runout.
  for (const json& bad : {json("30"), json::array({"x"}), json::array({-5}), json::array({500})}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_THROW(app::GenerateLevelScene(Desc(json::array({Flat(100)}), {{"tutorialTriggers", bad}})),
                 std::invalid_argument);
  }
}

}  // namespace
