/*
 * Checks how a short list of road features becomes a centre line and then a complete level scene.
 * Desc wraps the features in a small description, which goes either to BuildRoad, for checks on
 * points and lengths, or to GenerateLevelScene, for checks on the objects in the resulting JSON.
 * Faulty descriptions must end in std::invalid_argument with a message that points at the feature.
 * The last test compares the scenes stored in the content folder with what the generator produces
 * now, so a change in its output shows up there as well.
 */
#include "app/tools/level_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
using nlohmann::json;

// The run-out adds 40 m behind the listed features, which is why the expected lengths below are 40
// more than their sum.
json Desc(json features) {
  return {{"name", "T"}, {"world", "mountain"}, {"features", features}, {"runout", 40}};
}

TEST(LevelGenerator, FeaturesShapeTheCentreLine) {
  auto road = app::BuildRoad(Desc({{{"type", "flat"}, {"length", 40}},
                                   {{"type", "hill"}, {"length", 100}, {"height", 12}},
                                   {{"type", "curve"}, {"length", 80}, {"angle", 90}}}));
  // None of these features leaves a gap, so the road stays in one piece. The curve and the run-out
  // keep the height the hill reached, so the last point is still at 12.
  ASSERT_EQ(road.pieces.size(), 1u);
  const auto& p = road.pieces[0];
  EXPECT_NEAR(p.front().y, 0, 1e-5);
  EXPECT_NEAR(p.back().y, 12, 1e-4) << "the hill raises the road by its height";
  EXPECT_NEAR(road.length, 40 + 100 + 80 + 40, 1e-3);
  // After a 90 degree right curve the road runs along +x.
  auto d = p.back() - p[p.size() - 2];
  // This is the distance between the last two points and not a unit vector, so the limit also
  // depends on how far apart the road is sampled.
  EXPECT_GT(d.x, 3.5f);
  EXPECT_NEAR(d.z, 0, 0.2f);
}

TEST(LevelGenerator, JumpsAndChasmsSplitTheRoadAndChasmsGetAFallingZone) {
  json scene = app::GenerateLevelScene(Desc({{{"type", "flat"}, {"length", 40}},
                                             {{"type", "jump"}, {"gap", 10}},
                                             {{"type", "chasm"}, {"gap", 14}, {"depth", 30}}}));
  int pieces = 0, zones = 0, endGame = 0;
  bool finish = false;
  for (auto& o : scene["objects"]) {
    // Road has one child per piece. Two gaps give three: before the jump, between jump and chasm,
    // and after the chasm.
    if (o["name"] == "Road") pieces = static_cast<int>(o["children"].size());
    if (o["name"].get<std::string>().rfind("falling zone", 0) == 0) ++zones;
    if (o["name"] == "Finish") finish = true;
    if (o["name"] == "Ground")
      for (auto& g : o["children"]) endGame += g.value("layer", "") == "EndGame";
  }
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(zones, 1);
  EXPECT_EQ(endGame, 1) << "the chasm floor ends the run";
  EXPECT_TRUE(finish);
}

TEST(LevelGenerator, WaypointsEveryTwentyMetresOfTheFirstPiece) {
  json d = Desc({{{"type", "flat"}, {"length", 160}}});
  d["waypoints"] = true;
  json scene = app::GenerateLevelScene(d);
  // The path is fixed by position: the level must be the first object, and the waypoints parent
  // its first child.
  const json& level = scene["objects"][0];
  ASSERT_EQ(level["components"][0]["wayPointsParent"], "Level/waypoints parent");
  const json& wps = level["children"][0]["children"];
  // About 200 m of road (160 + 40 run-out): one sample per 20 m of progress while t <= 1.
  EXPECT_GE(wps.size(), 10u);
  // 200 / 20 gives 10 steps, so 11 points with both ends. Rounding near t = 1 may drop the last
  // one, hence 10 is accepted too.
  EXPECT_LE(wps.size(), 11u);
  auto z = [&](int i) { return wps[i]["transform"]["position"][2].get<float>(); };
  EXPECT_NEAR(z(5) - z(4), 20, 1.5f)
      << "the spline's equal-distance table is close to, not exactly, arc length";
}

TEST(LevelGenerator, BadDescriptionsNameTheFeature) {
  struct Case {
    json features;
    std::string expect;
  };
  // The empty list is spelled json::array() because plain braces would make a null value. The
  // other cases cover an unknown type, a missing key and a value of the wrong kind.
  std::vector<Case> cases{{json::array(), "non-empty"},
                          {{{{"type", "loop"}}}, "feature 0 (loop): unknown type"},
                          {{{{"type", "hill"}, {"length", 10}}}, "feature 0 (hill): missing \"height\""},
                          {{{{"type", "flat"}, {"length", "far"}}}, "must be a number"}};
  for (auto& c : cases) {
    try {
      // BuildRoad alone has to reject these, before any scene is made.
      app::BuildRoad(Desc(c.features));
      ADD_FAILURE() << "accepted " << c.features.dump();
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
}

}  // namespace

namespace {
TEST(LevelGenerator, BridgesCrossALowerRoadAndKickersGetLevellingTriggers) {
  json scene = app::GenerateLevelScene(Desc({{{"type", "flat"}, {"length", 40}},
                                             {{"type", "bridge"}, {"length", 40}, {"height", 7}},
                                             {{"type", "jump"}, {"gap", 10}}}));
  const json* lower = nullptr;
  const json* trigger = nullptr;
  const json* finish = nullptr;
  for (auto& o : scene["objects"]) {
    if (o["name"] == "lower road 0") lower = &o;
    if (o["name"] == "vehicle trigger 0") trigger = &o;
    if (o["name"] == "Finish") finish = &o;
  }
  // All three are looked up by name and stay null when absent, so this has to hold before they are
  // dereferenced.
  ASSERT_TRUE(lower && trigger && finish);
  EXPECT_EQ((*lower)["layer"], "Road");
  EXPECT_NEAR((*lower)["components"][0]["points"][10][1].get<float>(), 0, 1e-3)
      << "the lower road is at the deck's foot";
  EXPECT_EQ((*trigger)["components"][1]["type"], "VehicleTrigger");
  int fireworks = 0;
  // The key is tested first because the object is const and may lack it; children without "active"
  // are not counted.
  for (auto& c : (*finish)["children"]) fireworks += c.contains("active") && c["active"] == false;
  EXPECT_EQ(fireworks, 6) << "fireworks and confetti wait, inactive, for the win";
  // The same bridge is accepted above with height 7, so here it is the height of 2 that gets it
  // refused.
  EXPECT_THROW(app::BuildRoad(Desc({{{"type", "bridge"}, {"length", 40}, {"height", 2}}})),
               std::invalid_argument);
}

// Every shipped level scene is what the generator makes of its description today: a generator or
// description change needs `torbakk tools gen-level` run again.
TEST(LevelGenerator, ShippedScenesAreWhatTheGeneratorWrites) {
  namespace fs = std::filesystem;
  const fs::path content = fs::path(TORBAKK_SOURCE_DIR) / "content";
  int seen = 0;
  for (const auto& e : fs::directory_iterator(content / "levels" / "descriptions")) {
    std::ifstream d(e.path()), s(content / "scenes" / e.path().filename());
    ASSERT_TRUE(s) << e.path().filename() << " has no scene";
    // The comparison is between parsed values, so spacing and key order in the file do not matter.
    // With a plain true or false, a mismatch prints the file name instead of two whole scenes.
    EXPECT_TRUE(app::GenerateLevelScene(json::parse(d)) == json::parse(s))
        << e.path().filename() << ": run torbakk tools gen-level";
    ++seen;
  }
  // Without this an empty folder would pass, since the loop would have compared nothing.
  EXPECT_GT(seen, 0);
}

}  // namespace
