/*
 * Drives the follow camera through whole simulated seconds and checks where it settles, rather
 * than checking single calls. Most tests create a World, then a Rig in it, change the shared
 * vehicle, run or fuel state, step frames at 60 per second, and read the camera's distance, offset
 * or pose. The World has to come first because the rig creates its objects in it. Later tests
 * cover the camera's entry through the vehicle-loaded event, its values read from a scene file,
 * and a component that turns relative to it.
 */
#include "game/camera/smooth_follow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/scene_builder.h"
#include "engine/content/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/camera/look_at.h"
#include "game/progression/upgrades.h"
#include "game/run/finish.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"
#include "game/vehicle/vehicle.h"
#include "tests/game/run/run_scenes.h"
#include "tests/support/recorder.h"

using engine::math::Quaternion;
using engine::math::Vector3;
using game::GameManager;
using game::SmoothFollow;
using game::Vehicle;
using testsupport::Frames;

namespace {

// Larger than the 10 to 15 m the rig shows between rest and full speed, so a finished run has to
// pull the camera back before it can park.
constexpr float kEnd = 25;

// A truck object at the origin facing +z and the camera following it.
struct Rig {
  // Fuel, and the level records when asked for, are in place before the camera is created, so its
  // first frame already sees them.
  explicit Rig(bool nextStage = false) {
    // Must be above zero: with an empty tank the distance stays where it is, and no speed case
    // would ever settle.
    game::Upgrades::SetCurrentFuel(50);
    if (nextStage) {
      // The stage is read from the catalogue size: a level index past the last record.
      auto* managers = engine::GameObject::Create("Managers");
      // Deactivated before the component is added, because the test wants only its list of levels.
      managers->SetActive(false);
      managers->AddComponent<game::LevelsManager>()->levels.resize(3);
      // Three records have indices 0 to 2, so 3 is the first index past the end.
      game::Upgrades::SetLevel(3);
    }
    truck = engine::GameObject::Create("Truck");
    auto* camObject = engine::GameObject::Create("Main Camera");
    // About 11.2 m from the truck, which is not the 10 m expected at rest, so even that case has
    // to move the camera.
    camObject->transform().SetPosition({0, 5, -10});
    follow = camObject->AddComponent<SmoothFollow>();
    // Assigned directly instead of through the vehicle-loaded event, so the target can be a bare
    // object without a Vehicle component.
    follow->target = truck;
    follow->endDistance = kEnd;
  }
  engine::Transform& cam() { return follow->transform(); }
  float CameraToTruck() { return Vector3::Distance(cam().position(), truck->transform().position()); }

  engine::GameObject* truck = nullptr;
  SmoothFollow* follow = nullptr;
};

// Runs until the follow camera starts its end-of-run behaviour; false if it never does.
bool RunUntilRotating(engine::World& w, Rig& rig, int maxFrames = 60 * 20) {
  // The flag is tested before each step, so the loop stops on the very frame that sets it and
  // callers see the camera as the end behaviour begins. The default limit is 1200 steps, or 20
  // simulated seconds.
  for (int i = 0; i < maxFrames && !rig.follow->rotating(); ++i) w.Step(1.0 / 60);
  return rig.follow->rotating();
}

// The plain cases are linear in speed: 10 + 5 * speed, so 0.5 gives 12.5. The next stage
// multiplies by 1.5, turning 10 into 15 and 15 into 22.5. The tutorial step replaces the result
// with 50 whatever the speed.
TEST(SmoothFollow, DistanceFollowsSpeedStageMethodAndTutorial) {
  struct Case {
    const char* name;
    bool nextStage, roadAligned, tutorial;
    float speed;
    float distance;
  };
  const std::vector<Case> cases{
      {"at rest", false, false, false, 0, 10},
      {"half speed", false, false, false, 0.5f, 12.5f},
      {"full speed", false, false, false, 1, 15},
      {"half speed, road-aligned", false, true, false, 0.5f, 11.375f},
      {"next stage at rest", true, false, false, 0, 15},
      {"next stage full speed", true, false, false, 1, 22.5f},
      {"tutorial", false, false, true, 0.5f, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World w;
    if (c.tutorial) game::Tutorial::SetCurrStep(game::TutorialSteps::SecondDrive);
    Rig rig(c.nextStage);
    if (c.roadAligned) {
      Vehicle::shared.ForwardPointDirecton = {0, 0, 1};
      // The last argument selects the road-aligned method, which reads the direction set above.
      // The current offset is passed back in, so the method is the only thing that changes.
      rig.follow->SetOffset(rig.follow->offset, 2, false, true);
    }
    Vehicle::shared.speedNormalized = c.speed;
    // The distance is smoothed over time; 15 seconds lets it come within the 1e-3 tolerance.
    Frames(w, 60 * 15);
    EXPECT_NEAR(rig.follow->distance, c.distance, 1e-3f);
    // The road-aligned method also lifts the camera after placing it, so its real gap to the truck
    // differs from the distance field.
    if (!c.roadAligned) {
      EXPECT_NEAR(rig.CameraToTruck(), c.distance, 1e-2f) << "the camera sits there";
    }
    // The ratio is not clamped: the tutorial's 50 m lies beyond maxDistance and must give a value
    // above 1.
    const float normalized2 =
        (c.distance - rig.follow->minDistance) / (rig.follow->maxDistance - rig.follow->minDistance);
    EXPECT_NEAR(rig.follow->CameraDistanceNormalized2(), normalized2, 1e-3f);
    if (c.tutorial) {
      EXPECT_GT(rig.follow->CameraDistanceNormalized2(), 1);
    }
  }
}

// A loss normally pulls back to endDistance and parks. During the first tutorial drive the same
// flag must leave the camera following at maxDistance, even after 10 seconds.
TEST(SmoothFollow, FirstTutorialRunEndsAtMaxDistanceWithoutParking) {
  engine::World w;
  game::Tutorial::SetCurrStep(game::TutorialSteps::FirstDrive);
  Rig rig;
  GameManager::SetFlag(GameManager::shared.GameLose, true);
  Frames(w, 60 * 10);
  EXPECT_NEAR(rig.follow->distance, rig.follow->maxDistance, 1e-3f);
  EXPECT_FALSE(rig.follow->rotating());
}

TEST(SmoothFollow, ShadowDistanceFollowsTheZoom) {
  engine::World w;
  runtest::RegisterGame({{"levels", runtest::Catalogue({{"A", 1}, {"B", 2}})}},
                        {"A", "B", "Tutorial_1", "Tutorial_2"});
  engine::SceneManager::LoadScene("Game");
  // Steps once so the loaded scene is running before the rig's objects and the shadow target are
  // added.
  w.Step(1.0 / 60);
  Rig rig;
  // This is the value for full zoom-out. At rest half of it applies, so speeds 0, 0.5 and 1 give
  // 150, 225 and 300.
  GameManager::shared.shadowDistanceTarget = 300;
  for (float speed : {0.0f, 0.5f, 1.0f}) {
    Vehicle::shared.speedNormalized = speed;
    Frames(w, 60 * 15);
    EXPECT_NEAR(w.quality().shadowDistance, 150 + 150 * speed, 0.1f) << speed;
  }
}

// The distance first settles with fuel in the tank. Full speed would then draw it toward 15, so
// staying at 12.5 for two seconds shows that the empty tank holds it. The ASSERT makes sure the
// hold starts from a settled value.
TEST(SmoothFollow, EmptyTankHoldsTheDistance) {
  engine::World w;
  Rig rig;
  Vehicle::shared.speedNormalized = 0.5f;
  Frames(w, 60 * 15);
  ASSERT_NEAR(rig.follow->distance, 12.5f, 1e-3f);
  game::Upgrades::SetCurrentFuel(0);
  Vehicle::shared.speedNormalized = 1;
  Frames(w, 120);
  EXPECT_NEAR(rig.follow->distance, 12.5f, 1e-3f);
}

TEST(SmoothFollow, AfterALossThePullBackStopsAndTheCameraOnlyTurns) {
  engine::World w;
  Rig rig;
  Frames(w, 60 * 5);
  GameManager::SetFlag(GameManager::shared.GameLose, true);
  ASSERT_TRUE(RunUntilRotating(w, rig));
  // Turning begins once the distance is within this margin of endDistance, not when it is reached
  // exactly.
  EXPECT_LT(std::fabs(rig.follow->distance - kEnd), SmoothFollow::kRotatingDistance);
  const Vector3 parked = rig.cam().position();

  // A sideways move changes both where a following camera would stand and where it would look, so
  // the two checks below tell a parked camera from a frozen one.
  rig.truck->transform().SetPosition({6, 0, 0});
  Frames(w, 120);
  // Exact equality is intended: once parked, the position may not even drift.
  EXPECT_EQ(rig.cam().position(), parked);
  // It looks at the point the look-ahead keeps in front of the truck.
  const Vector3 ahead = rig.truck->transform().position() + Vector3{0, 0, rig.follow->minForwDist};
  // The aim is taken from the parked position. Height is dropped in the comparison below, so only
  // the heading counts; a dot product of 0.999 allows roughly 2.5 degrees of error.
  const Vector3 toTruck = (ahead - parked).normalized();
  const Vector3 look = rig.cam().forward();
  EXPECT_GT(
      Vector3::Dot(Vector3(look.x, 0, look.z).normalized(), Vector3(toTruck.x, 0, toTruck.z).normalized()),
      0.999f)
      << "still turns toward the truck";
}

TEST(SmoothFollow, AfterAWinTheCameraOrbitsFasterAndFaster) {
  engine::World w;
  Rig rig;
  Frames(w, 60 * 5);
  GameManager::SetFlag(GameManager::shared.GameWin, true);
  ASSERT_TRUE(RunUntilRotating(w, rig));

  // Dropping the height keeps the camera's climb from being counted as orbiting.
  auto flat = [&] {
    const Vector3 d = rig.cam().position() - rig.truck->transform().position();
    return Vector3{d.x, 0, d.z};
  };
  // The angle is the unsigned one between the start and end directions, at most 180 degrees. The
  // window must stay short enough that the camera cannot sweep past half a turn, or a faster orbit
  // would read as a smaller angle.
  auto turn = [&](int frames) {
    const Vector3 from = flat();
    Frames(w, frames);
    return Vector3::Angle(from, flat());
  };
  const float early = turn(30);
  // Four seconds between the two samples give the orbit time to speed up.
  Frames(w, 240);
  const float later = turn(30);
  EXPECT_GT(early, 0) << "the orbit starts at once";
  EXPECT_GT(later, 2 * early) << "and speeds up";
  // The orbit keeps the full three-dimensional distance, so climbing has to shorten the horizontal
  // radius.
  EXPECT_NEAR(rig.CameraToTruck(), rig.follow->distance, 1e-3f);
  Frames(w, 600);
  EXPECT_GE(rig.cam().position().y, SmoothFollow::kOrbitMinHeight - 0.1f) << "climbs to its orbit height";
}

TEST(SmoothFollow, AfterAWinTheCameraRisesOverTheFinishArchSmoothly) {
  // A 12 m wide, 9 m tall arch across a road turned 25 degrees; the truck has just won and rolls on
  // through it while the camera pulls back behind it.
  for (float yaw : {0.0f, 25.0f}) {
    SCOPED_TRACE(yaw);
    engine::World w;
    Rig rig;
    const Quaternion turn = Quaternion::Euler(0, yaw, 0);
    const Vector3 ahead = turn * Vector3{0, 0, 1};
    // Away from the origin and raised by 1 m, so mixing up world and local coordinates would show
    // in the height check.
    const Vector3 archAt{30, 1, 60};
    auto* finish = engine::GameObject::Create("Finish");
    finish->transform().SetPosition(archAt);
    finish->transform().SetRotation(turn);
    finish->AddComponent<game::Finish>();
    auto* arch = engine::GameObject::Create("arch");
    // With false the local values are kept, so the arch takes on the position and yaw of the
    // finish object.
    arch->transform().SetParent(&finish->transform(), false);
    // Half the 9 m height, which puts the foot of the box at local 0 and its top at local 9.
    arch->transform().SetLocalPosition({0, 4.5f, 0});
    auto* mesh = arch->AddComponent<engine::MeshFilter>();
    mesh->kind = engine::MeshKind::Box;
    mesh->size = {12, 9, 1};
    arch->AddComponent<engine::MeshRenderer>();

    rig.truck->transform().SetRotation(turn);
    // Both are set: with only one of them turned, the offset would still be swinging round while
    // the truck races up.
    rig.follow->offset = rig.follow->offsetTarget = turn * Vector3{0, 0.5f, -1};
    // The argument is the signed distance along the road in metres, negative before the arch.
    auto truckAt = [&](float along) { rig.truck->transform().SetPosition(archAt + ahead * along); };
    for (int i = 0; i < 60 * 3; ++i) {  // race up to the arch at 30 m/s
      // Half a metre per frame. The last of the 180 frames puts the truck at -0.5, just short of
      // the arch when the win is flagged.
      truckAt(-90 + 0.5f * static_cast<float>(i));
      Frames(w, 1);
    }
    GameManager::SetFlag(GameManager::shared.GameWin, true);
    // The huge passedAt means the camera has not crossed yet. Without it the height check inside
    // the loop could be skipped on every frame and the test would still pass.
    float lastY = rig.cam().position().y, maxStep = 0, passedAt = 1e9f;
    for (int i = 0; i < 60 * 4; ++i) {
      // The truck halts 34 m past the arch after 68 frames. That is more than the 25 m end
      // distance, so a camera trailing behind it has to cross the arch too.
      truckAt(std::min(0.5f * static_cast<float>(i), 34.0f));
      Frames(w, 1);
      // In the finish object's own frame the same bounds fit both yaws.
      const Vector3 local = finish->transform().InverseTransformPoint(rig.cam().position());
      // Skimming the banner fills the view with it: over the arch the camera keeps 2 m of air.
      if (std::fabs(local.x) < 7 && std::fabs(local.z) < 1.5f) {
        // The top is at 9, so 11 leaves the 2 m of air. The zone tested reaches 1 m past the box
        // on each side, front and back.
        EXPECT_GT(local.y, 11) << "over the arch at frame " << i;
        passedAt = std::min(passedAt, static_cast<float>(i));
      }
      maxStep = std::max(maxStep, std::fabs(rig.cam().position().y - lastY));
      lastY = rig.cam().position().y;
    }
    EXPECT_LT(passedAt, 1e9f) << "the camera follows the truck through the finish";
    // A quarter metre per frame is 15 m/s of vertical speed; a sudden jump over the arch would
    // exceed it.
    EXPECT_LT(maxStep, 0.25f) << "and rises without a jump";
  }
}

TEST(SmoothFollow, RefillEndsTheParkedCameraAndItFollowsAgain) {
  engine::World w;
  Rig rig;
  Frames(w, 60 * 5);
  GameManager::SetFlag(GameManager::shared.GameLose, true);
  ASSERT_TRUE(RunUntilRotating(w, rig));
  // The loss is cleared before Refill, so following can resume without the finished run still
  // being in force.
  GameManager::SetFlag(GameManager::shared.GameLose, false);
  rig.follow->Refill();
  EXPECT_FALSE(rig.follow->rotating());
  const Vector3 before = rig.cam().position();
  rig.truck->transform().SetPosition({0, 0, 30});
  Frames(w, 60);
  // The truck jumped 30 m ahead; the camera must make up more than 20 m of that within one second.
  EXPECT_GT(rig.cam().position().z, before.z + 20);
}

TEST(SmoothFollow, RefillPauseFreezesTheCamera) {
  engine::World w;
  Rig rig;
  Frames(w, 60);
  GameManager::SetFlag(GameManager::shared.GameRefill, true);
  const Vector3 pos = rig.cam().position();
  const Quaternion rot = rig.cam().rotation();
  // Speed and truck position both change during the pause, so neither zooming nor following can go
  // unnoticed.
  Vehicle::shared.speedNormalized = 1;
  rig.truck->transform().SetPosition({5, 0, 20});
  Frames(w, 60);
  EXPECT_EQ(rig.cam().position(), pos);
  EXPECT_TRUE(rig.cam().rotation() == rot);
}

// The slope of the road must not reach the camera's pitch: 45 degrees up or down gives the same 10
// to 11 degrees as flat ground. Only the horizontal heading counts, so the bend (1, 0.2, 1) gives
// a yaw of 45.
TEST(SmoothFollow, RoadAlignedPitchStaysBetweenTenAndElevenDegrees) {
  struct Case {
    const char* name;
    Vector3 road;
    float yaw;
  };
  const std::vector<Case> cases{{"flat", {0, 0, 1}, 0},
                                {"steep climb", {0, 1, 1}, 0},
                                {"steep descent", {0, -1, 1}, 0},
                                {"bend to the right", {1, 0.2f, 1}, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World w;
    Rig rig;
    Vehicle::shared.ForwardPointDirecton = c.road;
    const Vector3 behind{0, 0, -1};
    rig.follow->SetOffset(behind, 4, false, true);
    Frames(w, 60 * 10);
    const Vector3 e = rig.follow->eulerAngle();
    EXPECT_GE(e.x, 10);
    EXPECT_LE(e.x, 11);
    EXPECT_NEAR(e.y, c.yaw, 0.5f);
    // The offset sits behind the road direction, tilted up by that pitch.
    const Vector3 off = rig.follow->offset.normalized();
    // For a unit vector the arcsine of y is its elevation above the horizon.
    const float up = std::asin(off.y) * engine::math::Mathf::Rad2Deg;
    EXPECT_GE(up, 9.9f);
    EXPECT_LE(up, 11.1f);
    // The offset points backwards, so x and z are negated to recover the road's heading, with 0
    // along +z.
    EXPECT_NEAR(std::atan2(-off.x, -off.z) * engine::math::Mathf::Rad2Deg, c.yaw, 0.5f);
    // Each frame lifts the position a step toward 18 m above the truck.
    const float h = off.y * rig.follow->distance;
    // The lift starts afresh from the offset height each frame and does not build up to 18 m. With
    // h = 2, for example, the camera settles at 2 + 16 * 4 / 60, about 3.07.
    EXPECT_NEAR(rig.cam().position().y, h + (SmoothFollow::kRoadAlignedMinHeight - h) * 4.0f / 60, 0.05f);
  }
}

TEST(SmoothFollow, NewMethodTurnsTheOffsetAtALimitedRate) {
  engine::World w;
  Rig rig;
  rig.follow->offset = {0, 0, -1};
  rig.follow->SetOffset({1, 0, 0}, 2, true);
  Frames(w, 60);  // 1 s at 2 * 0.125 rad/s
  // 0.25 rad is about 14.3 degrees of the 90 between the two offsets, so the turn must still be
  // under way. The length check below shows the offset is rotated; a straight blend would shorten
  // it.
  EXPECT_NEAR(Vector3::Angle({0, 0, -1}, rig.follow->offset), 0.25f * engine::math::Mathf::Rad2Deg, 0.5f);
  EXPECT_NEAR(rig.follow->offset.magnitude(), 1, 1e-4f);
}

TEST(SmoothFollow, LoadedTruckPlacesTheCameraAndSetsTheFarClip) {
  engine::World w;
  auto* levelObject = engine::GameObject::Create("Level");
  levelObject->SetActive(false);
  levelObject->AddComponent<game::Level>()->cameraDistance = 750;
  auto* truckObject = engine::GameObject::Create("Truck");
  truckObject->SetActive(false);  // the component stands in for a loaded truck without driving
  truckObject->AddComponent<Vehicle>();
  truckObject->transform().SetPosition({3, 2, 40});
  auto* camObject = engine::GameObject::Create("Main Camera");
  auto* cam = camObject->AddComponent<engine::Camera>();
  auto* follow = camObject->AddComponent<SmoothFollow>();
  follow->camera = cam;
  // Length 5, so its direction is (0, 0.6, -0.8). The expected position below uses that direction
  // times minDistance, which shows that the offset's length does not count.
  follow->offset = {0, 3, -4};

  // No frame is stepped: the handler must set target, position and far clip during the call
  // itself.
  Vehicle::OnVehicleLoaded.Invoke();
  EXPECT_EQ(follow->target.get(), truckObject);
  EXPECT_FLOAT_EQ(follow->distance, follow->minDistance);
  const Vector3 expected = Vector3{3, 2, 40} + Vector3{0, 0.6f, -0.8f} * follow->minDistance;
  EXPECT_NEAR(Vector3::Distance(camObject->transform().position(), expected), 0, 1e-4f);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 750);

  engine::DestroyImmediate(camObject);
  Vehicle::OnVehicleLoaded.Invoke();  // a destroyed camera has unsubscribed
}

TEST(SmoothFollow, MainSceneCameraEntryLoads) {
  engine::World w;
  engine::SceneManager::RegisterScene("Game",
                                      engine::SceneBuilder::ReadFile(std::string(TORBAKK_SOURCE_DIR) +
                                                                     "/tests/game/camera/main_camera.json"));
  engine::SceneManager::LoadScene("Game");
  w.Step(1.0 / 60);
  SmoothFollow* follow = SmoothFollow::Ins();
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->camera.get(), engine::Camera::main());
  EXPECT_EQ(follow->offset, (Vector3{0, 0.5f, -1}));
  EXPECT_EQ(follow->offsetTarget, follow->offset);
  // Differs from the 25 that the rig assigns, so the number has to come from the scene entry.
  EXPECT_FLOAT_EQ(follow->endDistance, 22);
  EXPECT_FLOAT_EQ(follow->maxForwDist, 9);
}

// An object with LookAt turns its forward axis away from what it watches. The label at z = 10,
// with the camera at the origin, faces +z. Moving the sign's target from z = 0 to z = 20 flips the
// sign to -z.
TEST(LookAt, FacesAwayFromItsTargetOrTheFollowCamera) {
  engine::World w;
  auto* camObject = engine::GameObject::Create("Main Camera");
  camObject->AddComponent<SmoothFollow>();  // no target: stays where it is
  auto* other = engine::GameObject::Create("Other");
  other->transform().SetPosition({10, 0, 0});

  auto* byCamera = engine::GameObject::Create("Label");
  byCamera->transform().SetPosition({0, 0, 10});
  byCamera->AddComponent<game::LookAt>();
  auto* byTarget = engine::GameObject::Create("Sign");
  byTarget->transform().SetPosition({10, 0, 10});
  byTarget->AddComponent<game::LookAt>()->target = other;

  w.Step(1.0 / 60);
  EXPECT_NEAR(Vector3::Distance(byCamera->transform().forward(), {0, 0, 1}), 0, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(byTarget->transform().forward(), {0, 0, 1}), 0, 1e-4f);
  other->transform().SetPosition({10, 0, 20});
  w.Step(1.0 / 60);
  EXPECT_NEAR(Vector3::Distance(byTarget->transform().forward(), {0, 0, -1}), 0, 1e-4f);
}

}  // namespace
