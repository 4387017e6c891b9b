/*
 * Builds a world on in-memory prefs, loads the main scene into it and then drives it in fixed
 * steps. The prefs, launch options, fakes and pinned clock are all set before the scene loads, so
 * its first frame already finds them. After that, callers use Frame, which moves the world and the
 * wall clock by the same amount.
 */
#include "bench/game_fixture.h"

#include <chrono>

#include "engine/content/scene_manager.h"
#include "engine/platform/platform.h"
#include "engine/platform/wall_clock.h"
#include "engine/store/prefs.h"
#include "game/kit/kit_launch_options.h"
#include "game/progression/trucks_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"

namespace bench {

namespace {
constexpr int kFinger = 7;
constexpr int kTutorialEnd = 4;
}  // namespace

std::unique_ptr<engine::World> StartGame(int level, int truck, bool challenge) {
  engine::WorldOptions options;
  options.prefs = engine::Prefs::OpenMemory();
  auto world = std::make_unique<engine::World>(std::move(options));
  world->screen() = {1920, 1080, 160};
  world->prefs().SetInt(game::Upgrades::kPrefsLevel, level);
  world->prefs().SetInt(game::TrucksManager::kPrefsCurrentVehicle, truck);
  world->prefs().SetInt("TutorialSteps", kTutorialEnd);
  // The key is written only for a challenge; otherwise the fresh store does not hold it.
  if (challenge) world->prefs().SetInt(game::GameManager::kPrefsOpenWorldChallenge, 5);
  game::KitLaunchOptions kit;
  kit.consentAnswer = true;
  kit.Apply();
  engine::Platform::UseFakes();
  engine::WallClock::Pin(std::chrono::system_clock::now());
  engine::SceneManager::LoadScene("Game", engine::LoadSceneMode::Single);
  // These steps go straight to the world, so the wall clock stays at its pinned time until the
  // first call of Frame.
  for (int i = 0; i < 30; ++i) world->Step(kFrameDt);
  return world;
}

void Frame(engine::World& world) {
  world.Step(kFrameDt);
  engine::WallClock::Advance(kFrameDt);
}

void DriveToSpeed(engine::World& world) {
  world.input().SetSourceHeld(kFinger, true);  // the start control starts the run on the press
  Frame(world);
  game::Upgrades::SetCurrentFuel(1e6f);
  // 180 frames are three seconds of game time. The throttle is not released here, so the truck is
  // still driving on return.
  for (int i = 0; i < 180; ++i) Frame(world);  // past the start push, at speed, kit settled
}

}  // namespace bench
