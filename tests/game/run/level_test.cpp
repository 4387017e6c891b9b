/*
 * Builds small road scenes as JSON, loads them into the fixture's World and checks what Level,
 * DeadTrigger and Finish make of them. The helpers put together a straight road with a finish and
 * a manager, and a test adds markers, zones or a bridge before Load runs the scene. Trigger
 * callbacks are called by hand with a box on a chosen layer, so no driving is needed. Results are
 * read from the shared state of GameManager and Upgrades, which outlives a single scene, so flags
 * are set after Load.
 */
#include "game/run/level.h"

#include <gtest/gtest.h>

#include "engine/content/scene_manager.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "game/progression/upgrades.h"
#include "game/run/finish.h"
#include "game/run/force_start_point.h"
#include "game/run/game_manager.h"
#include "game/run/levels_manager.h"
#include "tests/support/recorder.h"

namespace {
using engine::math::Vector3;
using nlohmann::json;

// Each point becomes an inner array, so {0, 0, 0} and {0, 0, 500} give [[0,0,0],[0,0,500]].
json Pts(std::initializer_list<Vector3> pts) {
  json a = json::array();
  for (auto& p : pts) a.push_back({p.x, p.y, p.z});
  return a;
}

// The layer is fixed to Road, so a bridge made here counts as road surface just like the main
// piece.
json Piece(const std::string& name, json points) {
  return {{"name", name}, {"layer", "Road"}, {"components", {{{"type", "RoadPiece"}, {"points", points}}}}};
}

// A straight road along +z of the given length, a finish near its end and the Level.
json StraightLevel(float length, json extraObjects = json::array()) {
  // Positions scale with the length: for 1000 the middle point is at z = 500 and the finish at z =
  // 970.
  json objects = {
      {{"name", "Level"}, {"components", {{{"type", "Level"}, {"modularRoads", {"Road"}}}}}},
      Piece("Road", Pts({{0, 0, 0}, {0, 0, length * 0.5f}, {0, 0, length}})),
      {{"name", "Finish"},
       {"transform", {{"position", {0, 0, length - 30}}}},
       {"components",
        {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {14, 8, 2}}}, {{"type", "Finish"}}}}},
      {{"name", "Manager"}, {"components", {{{"type", "GameManager"}}}}},
  };
  // Extras go behind the fixed objects, which keeps the Level at index 0, where the waypoint test
  // edits it.
  for (auto& o : extraObjects) objects.push_back(o);
  return {{"objects", objects}};
}

class LevelTest : public ::testing::Test {
 protected:
  // Can be called again within a test: the new scene is registered under the same name and
  // replaces the loaded one. Pointers to objects of the earlier scene must then be fetched anew.
  // Two frames are run so that the components have started before a test looks at them.
  void Load(const json& scene) {
    game::LevelsManager::shared.loadFromGame = true;  // as when the main scene loaded the level
    engine::SceneManager::RegisterScene("L", scene);
    engine::SceneManager::LoadScene("L");
    testsupport::Frames(w, 2);
  }
  engine::World w;
};

TEST_F(LevelTest, StartsFifteenMetresInAndHalfAMetreUpUnlessAMarkerMovesIt) {
  Load(StraightLevel(1000));
  game::Level* level = game::Level::Ins();
  ASSERT_NE(level, nullptr);
  EXPECT_NEAR(level->startPosition.z, 15, 0.8f);
  EXPECT_NEAR(level->startPosition.y, 0.5f, 1e-3f);
  // With the finish at z = 970 on a road of 1000, a fraction of about 0.97 lies between these
  // bounds.
  EXPECT_GT(level->endP, 0.9f);
  EXPECT_LT(level->endP, 1.0f);

  // Of the marker's position (3, 4, 200) only the z survives: x returns to the road's centre line
  // at 0 and y to the usual 0.5.
  Load(StraightLevel(1000, {{{"name", "Start"},
                             {"transform", {{"position", {3, 4, 200}}}},
                             {"components", {{{"type", "ForceStartPoint"}}}}}}));
  level = game::Level::Ins();
  EXPECT_NEAR(level->startPosition.z, 200, 1.0f);
  EXPECT_NEAR(level->startPosition.x, 0, 1e-3f) << "the marker snaps onto the road";
  EXPECT_NEAR(level->startPosition.y, 0.5f, 1e-3f);
}

TEST_F(LevelTest, LongRoadsPayDistanceCoinsAtAFifthBeyondTwoKilometres) {
  struct Case {
    float length, multiplier;
  };
  for (Case c : {Case{1500, 1.0f}, Case{4000, 0.7f}}) {
    Load(StraightLevel(c.length));
    ASSERT_NE(game::Level::Ins(), nullptr);
    EXPECT_NEAR(game::Upgrades::shared.DistanceCoinMultiplier, c.multiplier, 0.01f) << c.length;
  }
}

TEST_F(LevelTest, WaypointsSnapOntoTheRoadOrStayUnderABridgeWithOnlyDown) {
  for (bool onlyDown : {false, true}) {
    json scene = StraightLevel(200);
    // Replaces the whole Level component, so modularRoads is gone here and the waypoints are taken
    // from the children of Level/wps.
    scene["objects"][0]["components"][0] = {
        {"type", "Level"}, {"wayPointsParent", "Level/wps"}, {"onlyDown", onlyDown}};
    scene["objects"][0]["children"] = {{{"name", "wps"},
                                        {"children",
                                         {{{"name", "0"}, {"transform", {{"position", {0, 1, 10}}}}},
                                          {{"name", "1"}, {"transform", {{"position", {0, 1, 100}}}}},
                                          {{"name", "2"}, {"transform", {{"position", {0, 1, 190}}}}}}}}};
    // A bridge 6 m above the road around z = 100.
    scene["objects"].push_back(Piece("Bridge", Pts({{-20, 6, 100}, {0, 6, 100}, {20, 6, 100}})));
    // The middle waypoint, at y = 1, lies between the road at 0 and the bridge at 6. A downward
    // search can only find the road, while the default one ends on the bridge. The first waypoint
    // is clear of the bridge and lands on the road in both modes.
    Load(scene);
    game::Level* level = game::Level::Ins();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->wayPoints.size(), 3u);
    EXPECT_NEAR(level->wayPoints[0].y, 0, 0.05f);
    EXPECT_NEAR(level->wayPoints[1].y, onlyDown ? 0 : 6, 0.05f) << "onlyDown=" << onlyDown;
  }
}

TEST_F(LevelTest, FallingZonesLoseOnceAndNeverAfterAWin) {
  json zones = {
      {{"name", "zone A"},
       {"transform", {{"position", {0, -20, 100}}}},
       {"components",
        {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {10, 10, 10}}}, {{"type", "DeadTrigger"}}}}},
      {{"name", "zone B"},
       {"transform", {{"position", {0, -20, 130}}}},
       {"components",
        {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {10, 10, 10}}},
         {{"type", "DeadTrigger"}}}}}};
  Load(StraightLevel(500, zones));
  // Nothing here starts the gameplay, so the started flag is set by hand.
  game::GameManager::SetFlag(game::GameManager::shared.GameStared, true);
  auto* zoneA = w.FindByPath("zone A")->GetComponent<game::DeadTrigger>();
  auto* zoneB = w.FindByPath("zone B")->GetComponent<game::DeadTrigger>();
  auto* truck = engine::GameObject::Create("truck");
  truck->SetLayer(engine::layers::Vehicle);
  auto* box = truck->AddComponent<engine::BoxCollider>();
  // Both zones are entered by the same box within one frame, before the delayed loss of either has
  // come due.
  zoneA->OnTriggerEnter(*box);
  zoneB->OnTriggerEnter(*box);
  testsupport::Frames(w, 30);
  EXPECT_FALSE(game::GameManager::shared.GameLose) << "a second passes first";
  // 30 frames were too few for the loss; 70 in all are enough.
  testsupport::Frames(w, 40);
  EXPECT_TRUE(game::GameManager::shared.GameLose);
  EXPECT_EQ(game::RunEndReason::Get(), game::LoseReason::Fell) << "a falling zone";
  EXPECT_TRUE(zoneA->fired());

  // A won run is not lost by a zone entered afterwards.
  Load(StraightLevel(500, zones));
  // The first half left GameLose set, so the last check also relies on the reload having cleared
  // it.
  game::GameManager::SetFlag(game::GameManager::shared.GameStared, true);
  game::GameManager::SetFlag(game::GameManager::shared.GameWin, true);
  zoneA = w.FindByPath("zone A")->GetComponent<game::DeadTrigger>();
  truck = engine::GameObject::Create("truck");  // the reload removed the first one
  truck->SetLayer(engine::layers::Vehicle);
  box = truck->AddComponent<engine::BoxCollider>();
  zoneA->OnTriggerEnter(*box);
  // 90 frames are more than the 70 that sufficed above, so a loss that was merely delayed would
  // show up here.
  testsupport::Frames(w, 90);
  EXPECT_FALSE(game::GameManager::shared.GameLose);
}

TEST_F(LevelTest, FinishWinsOnlyForTheTruckAndOnlyOnce) {
  Load(StraightLevel(500));
  game::GameManager::SetFlag(game::GameManager::shared.GameStared, true);
  game::Finish* finish = game::Finish::Ins();
  ASSERT_NE(finish, nullptr);
  auto* car = engine::GameObject::Create("traffic");
  car->SetLayer(engine::layers::Traffic);
  auto* carBox = car->AddComponent<engine::BoxCollider>();
  // The layer of the entering collider decides: Traffic is ignored, Vehicle wins.
  finish->OnTriggerEnter(*carBox);
  EXPECT_FALSE(game::GameManager::shared.GameWin);
  auto* truck = engine::GameObject::Create("truck");
  truck->SetLayer(engine::layers::Vehicle);
  auto* box = truck->AddComponent<engine::BoxCollider>();
  finish->OnTriggerEnter(*box);
  EXPECT_TRUE(game::GameManager::shared.GameWin);
  // Read after the first win, so the comparison covers only the repeated entry.
  int wins = game::GameManager::WinningsCounter();
  finish->OnTriggerEnter(*box);
  EXPECT_EQ(game::GameManager::WinningsCounter(), wins);
}

TEST_F(LevelTest, ALostRunThatRollsIntoTheFinishStaysLost) {
  Load(StraightLevel(500));
  game::GameManager::SetFlag(game::GameManager::shared.GameStared, true);
  // The argument tells a win from a loss; false ends the run as lost.
  game::GameManager::Ins()->GameOver(false);
  ASSERT_TRUE(game::GameManager::shared.GameLose);
  auto* truck = engine::GameObject::Create("truck");
  truck->SetLayer(engine::layers::Vehicle);
  auto* box = truck->AddComponent<engine::BoxCollider>();
  // Taken after the loss, so any later change could only come from the finish.
  const int wins = game::GameManager::WinningsCounter();
  ASSERT_TRUE(game::GameManager::shared.GameLose);
  game::Finish::Ins()->OnTriggerEnter(*box);
  EXPECT_FALSE(game::GameManager::shared.GameWin);
  EXPECT_TRUE(game::GameManager::shared.GameLose);
  EXPECT_EQ(game::GameManager::WinningsCounter(), wins);
}

}  // namespace
