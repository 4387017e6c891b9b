/*
 * Steps a world frame by frame and checks how the truck's engine audio answers to the run flags,
 * the vehicle state and the pointer. The AudioCar tests load the sound object through LoadCar,
 * while the EngineSound test builds its component by hand. Much of the input is shared static
 * state, GameManager::shared and Vehicle::shared, which the table-driven tests write directly. A
 * value that must count in the car's first frame has to be set before LoadCar, because LoadCar
 * already runs that frame.
 */
#include "game/audio/audio_car.h"

#include <gtest/gtest.h>

#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "game/audio/engine_sound.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/vehicle/vehicle.h"
#include "tests/game/audio/audio_scenes.h"
#include "tests/game/run/run_scenes.h"
#include "tests/support/recorder.h"

using game::AudioCar;
using game::GameManager;
using game::Vehicle;
using testsupport::Frames;

namespace {

constexpr double kFrame = 1.0 / 60;

// Loads the truck's sound object beside whatever is loaded; its first frame runs too.
AudioCar& LoadCar(engine::World& w) {
  // Additive mode keeps the scenes that are already loaded, so a test can load the main scene with
  // its GameManager first and add the truck's sounds to it.
  engine::SceneManager::RegisterScene("CarSounds",
                                      {{"objects", audiotest::json::array({audiotest::AudioCarObject()})}});
  engine::SceneManager::LoadScene("CarSounds", engine::LoadSceneMode::Additive);
  w.Step(kFrame);
  AudioCar* car = AudioCar::Ins();
  EXPECT_NE(car, nullptr);
  return *car;
}

// Gives up after 1200 frames, 20 s of world time, so a source that never ends cannot hang the
// test. The caller's next expectations tell whether the sound really ended.
void RunUntilStopped(engine::World& w, engine::AudioSource& s) {
  for (int i = 0; i < 60 * 20 && s.isPlaying(); ++i) w.Step(kFrame);
}

// LoadCar has run one frame, so the first check after it falls at 7 frames (7/60 = 0.117 s) and
// the last at 13 frames (0.217 s); the loop has to start in between. Playing and muted are
// separate states: the loop runs silently until a run begins.
TEST(AudioCar, EngineLoopStartsMutedShortlyAfterCreation) {
  engine::World w;
  AudioCar& car = LoadCar(w);
  EXPECT_FALSE(car.engine->isPlaying());
  Frames(w, 6);  // 0.12 s since creation
  EXPECT_FALSE(car.engine->isPlaying());
  Frames(w, 6);
  EXPECT_TRUE(car.engine->isPlaying());
  EXPECT_TRUE(car.engine->mute) << "no run yet";
}

// Goes through GameManager instead of setting flags, because BeginGameplay and GameOver are what
// start the two sounds. Each sound is playing as soon as its call returns, but the engine's mute
// is read one step later, once the car has had a frame to react.
TEST(AudioCar, EngineIsMutedWhileTheStartAndStopSoundsPlay) {
  engine::World w;
  runtest::RegisterGame({{"levels", runtest::Catalogue({{"A", 1}, {"B", 2}})}},
                        {"A", "B", "Tutorial_1", "Tutorial_2"});
  engine::SceneManager::LoadScene("Game");
  w.Step(kFrame);
  AudioCar& car = LoadCar(w);
  Frames(w, 30);

  GameManager::Ins()->BeginGameplay();
  // RunUntilStopped returns at once for a silent source, so the test ends here if the start sound
  // did not begin.
  ASSERT_TRUE(car.startEngine->isPlaying());
  w.Step(kFrame);
  EXPECT_TRUE(car.engine->mute) << "start sound still playing";
  RunUntilStopped(w, *car.startEngine);
  w.Step(kFrame);
  EXPECT_FALSE(car.engine->mute);
  EXPECT_FALSE(car.EngineMuted());

  GameManager::Ins()->GameOver(false);
  EXPECT_TRUE(car.stopEngine->isPlaying());
  w.Step(kFrame);
  EXPECT_TRUE(car.engine->mute);
}

TEST(AudioCar, EngineIsAudibleOnlyInALiveRun) {
  struct Case {
    const char* name;
    bool started, win, lose, refill;
    bool audible;
  };
  const std::vector<Case> cases{{"before the start", false, false, false, false, false},
                                {"live", true, false, false, false, true},
                                {"won", true, true, false, false, false},
                                {"lost", true, false, true, false, false},
                                {"refill offer", true, false, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World w;
    AudioCar& car = LoadCar(w);
    // No GameManager is loaded here. All four flags are written in each case, so none depends on
    // what an earlier case left behind.
    GameManager::SetFlag(GameManager::shared.GameStared, c.started);
    GameManager::SetFlag(GameManager::shared.GameWin, c.win);
    GameManager::SetFlag(GameManager::shared.GameLose, c.lose);
    GameManager::SetFlag(GameManager::shared.GameRefill, c.refill);
    // With the frame from LoadCar this makes 21 frames, 0.35 s, which is past the delayed start of
    // the loop.
    Frames(w, 20);
    EXPECT_EQ(car.engine->mute, !c.audible);
  }
}

TEST(AudioCar, PitchTargetFollowsSpeedClimbThrottleAndAirTime) {
  struct Case {
    const char* name;
    float speed150, angleY, grounded;
    bool force;
    float pitch;  // after the first frame, basePitch 0.7 and pitchInterval 0.85
  };
  // Throttle share after a single frame: 0.24 * 0.0833 * 0.85 = 0.017. In the air another 0.18 *
  // 0.85 = 0.153 comes on top, which gives 0.87 from the base of 0.7.
  const float throttle = 0.24f * (5.0f / 60) * 0.85f;
  const std::vector<Case> cases{
      {"idle", 0, 0, 1, false, 0.7f},
      {"half speed", 0.5f, 0, 1, false, 0.7f + 0.5f * 0.65f * 0.85f},
      {"full speed", 1, 0, 1, false, 0.7f + 0.65f * 0.85f},
      {"nose down", 0, -0.5f, 1, false, 0.7f + 0.85f * 0.12f * 0.5f},
      {"nose up adds nothing", 0, 0.5f, 1, false, 0.7f},
      {"throttle on the ground", 0, 0, 1, true, 0.7f + throttle},
      {"throttle in the air", 0, 0, 0, true, 0.7f + throttle + 0.18f * 0.85f},
      {"in the air without throttle", 0, 0, 0, false, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World w;
    // These must be in place before LoadCar, whose frame already works with them. Full speed, for
    // example, has to give 0.7 + 0.65 * 0.85 = 1.2525.
    Vehicle::shared.speedNormalized150 = c.speed150;
    Vehicle::shared.angleYNormalized = c.angleY;
    Vehicle::shared.groundedNormalized = c.grounded;
    Vehicle::shared.ApplyForce = c.force;
    AudioCar& car = LoadCar(w);
    EXPECT_NEAR(car.TargetPitch(), c.pitch, 1e-5f);
    // With throttle the expected pitch holds for the first frame only, so just the steady cases
    // run on for 2 s to see the source settle.
    if (!c.force) {
      Frames(w, 120);
      EXPECT_NEAR(car.engine->pitch, c.pitch, 1e-3f) << "the engine eases to its target";
    }
  }
}

TEST(AudioCar, PointerChangesClickTheHydraulicsAndThrottleRaisesTheVolume) {
  struct Case {
    const char* name;
    bool started;
    float fuel;
    bool clicks;
  };
  // The fuel limit is inclusive: 0 still clicks and -1 does not.
  const std::vector<Case> cases{{"live run", true, 10, true},
                                {"empty tank still counts", true, 0, true},
                                {"negative tank", true, -1, false},
                                {"no run", false, 10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World w;
    AudioCar& car = LoadCar(w);
    game::Upgrades::SetCurrentFuel(c.fuel);
    GameManager::SetFlag(GameManager::shared.GameStared, c.started);
    const std::vector<engine::AudioSource*> hyd{car.hyd1.get(), car.hyd2.get(), car.hyd3.get(),
                                                car.hyd4.get()};
    // Counts playing sources instead of naming one, since the test requires a single click but not
    // which of the four makes it.
    auto clicking = [&] {
      int n = 0;
      for (auto* h : hyd) n += h->isPlaying() ? 1 : 0;
      return n;
    };
    w.input().SetMouseButton(0, true, {100, 100});
    w.Step(kFrame);
    EXPECT_EQ(clicking(), c.clicks ? 1 : 0) << "press";
    // Two seconds let the press click finish. If it were still playing, it would be counted again
    // at the release.
    Frames(w, 120);
    ASSERT_EQ(clicking(), 0);
    Vehicle::shared.ApplyForce = true;
    // The volume eases, so it gets 10 s to settle at 0.7, or to stay at 0.5 when the pointer does
    // not count.
    Frames(w, 600);
    EXPECT_NEAR(car.engine->volume, c.clicks ? 0.7f : 0.5f, 1e-3f) << "held with throttle";
    w.input().SetMouseButton(0, false, {100, 100});
    w.Step(kFrame);
    EXPECT_EQ(clicking(), c.clicks ? 1 : 0) << "release";
    // Clears the shared flag so that the next case's press happens without throttle.
    Vehicle::shared.ApplyForce = false;
  }
}

TEST(EngineSound, PitchFollowsSpeedSlopeAndAirTime) {
  struct Case {
    float speed, angleY, grounded;
    bool force;
    float pitch;
  };
  // The values fit 1 + 1.5 * speed - angleY, plus 1 in the air with throttle, and never below 1.
  // Half speed with the nose up by 0.5 gives 1 + 0.75 - 0.5 = 1.25, while the same slope at rest
  // would give 0.5 and is held at 1. A grounded value of 0.05 still earns the full air bonus: 2.5
  // + 1 = 3.5.
  const std::vector<Case> cases{{0, 0, 1, false, 1},           {1, 0, 1, false, 2.5f},
                                {0.5f, 0.5f, 1, false, 1.25f}, {0, 0.5f, 1, false, 1},
                                {0, -0.5f, 1, false, 1.5f},    {0, 0, 0, true, 2},
                                {1, 0, 0.05f, true, 3.5f},     {0, 0, 0, false, 1}};
  for (const Case& c : cases) {
    engine::World w;
    Vehicle::shared.speedNormalized = c.speed;
    Vehicle::shared.angleYNormalized = c.angleY;
    Vehicle::shared.groundedNormalized = c.grounded;
    Vehicle::shared.ApplyForce = c.force;
    auto* g = engine::GameObject::Create("truck engine");
    auto* src = g->AddComponent<engine::AudioSource>();
    src->playOnAwake = false;
    auto* es = g->AddComponent<game::EngineSound>();
    es->engineAudio = src;
    Frames(w, 120);
    EXPECT_FLOAT_EQ(es->TargetPitch(), c.pitch) << c.speed << " " << c.angleY << " " << c.grounded;
    EXPECT_NEAR(src->pitch, c.pitch, 1e-3f);
  }
}

}  // namespace
