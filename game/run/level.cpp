/*
 * Prepares a level scene for play: it turns waypoints or road pieces into a spline and derives the
 * start, the finish progress and a coin multiplier from it. The work is done on demand by Ins, not
 * by Awake, so other systems can ask for the level before its own callbacks run. Awake and Start
 * handle a scene opened directly, by loading the main scene beside it and finding the matching
 * level number. The last two methods produce evenly spaced waypoints from road pieces.
 */
#include "game/run/level.h"

#include "engine/content/content_errors.h"
#include "engine/content/scene_manager.h"
#include "engine/core/layers.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "game/audio/audio_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/finish.h"
#include "game/run/force_start_point.h"
#include "game/run/game_manager.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"

namespace game {

using engine::math::Vector3;

// Static rather than a member of the level, so the mark outlives a reload of the scene.
struct Level::Shared {
  bool tutorialStepStored = false;
};
Level::Shared Level::shared;

struct LevelStatics {
  static bool Register() { return engine::StaticState::Register(Level::ins_, Level::shared); }
};
namespace {
const bool kReset = LevelStatics::Register();

const auto kReg = engine::ComponentType<Level>("Level")
                      .Field("wayPointsParent", &Level::wayPointsParent)
                      .Field("onlyDown", &Level::onlyDown)
                      .Field("modularRoads", &Level::modularRoads)
                      .Field("startPositionOffset", &Level::startPositionOffset)
                      .Field("cameraDistance", &Level::cameraDistance)
                      .Field("shadowDistance", &Level::shadowDistance)
                      .Field("moreFuel", &Level::moreFuel)
                      .Field("audio", &Level::audio)
                      .Field("tutorialSteps", &Level::tutorialSteps);
}  // namespace

Level* Level::Ins() {
  if (Level* l = ins_.get()) return l;
  Level* found = engine::FindObjectOfType<Level>(true);
  // Stored before the spline is built, so a call to Ins during the build returns this level and
  // does not start over. If none is found, the next call searches again.
  ins_ = found;
  if (found && !found->initialized_) found->CreateSpline();
  return found;
}

void Level::Awake() {
  if (!LevelsManager::shared.loadFromGame) {
    // Opened on its own (developer start): play as the catalogue record of this scene.
    LevelsManager::shared.loadFromLevel = true;
    StoreTutorialStepOnce();
  }
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  // The name test keeps the main scene from being loaded a second time when it is already the
  // active one.
  if (active && active->name() != kMainScene && LevelsManager::shared.loadFromLevel) {
    LevelsManager::shared.sceneToLoadName = active->name();
    engine::SceneManager::LoadScene(kMainScene, engine::LoadSceneMode::Additive);
  }
  GameManager::shared.shadowDistanceTarget = shadowDistance;
}

void Level::Start() {
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  if (LevelsManager::shared.loadFromLevel) {
    // Level 0 is the fallback when no record bears the scene's name. Otherwise the index becomes
    // the level, so a match on the third record gives 2.
    Upgrades::SetLevel(0);
    if (LevelsManager* lm = LevelsManager::Ins()) {
      for (std::size_t i = 0; i < lm->levels.size(); ++i) {
        if (active && lm->levels[i].name == active->name()) {
          Upgrades::SetLevel(static_cast<int>(i));
          StoreTutorialStepOnce();
          break;
        }
      }
    }
  }
  // Done after the name search above, which needs the scene that was active on entry.
  if (engine::Scene* s = engine::SceneManager::GetSceneByName(LevelsManager::shared.sceneToLoadName))
    engine::SceneManager::SetActiveScene(s);
  if (AudioManager* am = AudioManager::Ins()) am->LoadAmbienceLevelLoop(audio);
}

void Level::StoreTutorialStepOnce() {
  if (shared.tutorialStepStored) return;
  shared.tutorialStepStored = true;
  Tutorial::SetCurrStep(tutorialSteps);
}

std::vector<Vector3> Level::RoadPoints() const {
  std::vector<Vector3> points;
  // Points are joined in list order, so the list must follow the road. Empty entries are skipped.
  for (auto& piece : modularRoads) {
    if (!piece) continue;
    auto p = piece->SplinePoints();
    points.insert(points.end(), p.begin(), p.end());
  }
  return points;
}

void Level::CreateSpline() {
  initialized_ = true;
  std::vector<Vector3> points;
  // Waypoints win over road pieces when both are set.
  if (wayPointsParent) {
    GetWaypoints();
    points = wayPoints;
  } else if (!modularRoads.empty()) {
    points = RoadPoints();
  }
  if (points.size() < 2) {
    engine::ContentErrors::Report("level '{}' has fewer than two road points; it cannot be played",
                                  gameObject().Path());
  }
  spline = HermitSpline(points, 10000);
  // The error is reported above; the start, the finish progress and the coin multiplier then keep
  // their earlier values.
  if (points.size() < 2) return;

  const bool stage2 = Upgrades::IsNextGameStage();
  const float s = stage2 ? 27.0f : 15.0f;
  const float h = stage2 ? 0.7f : 0.5f;
  startP = spline.delta * s;
  startPosition = spline.GetPoint(startP) + Vector3::up() * h;
  // A marker replaces both the start progress and the position, with a lift of 0.5 in either
  // stage. The level's own offset is added afterwards, so it applies to both kinds of start.
  if (auto* marker = engine::FindObjectOfType<ForceStartPoint>()) {
    startP = spline.FindProgress(marker->transform().position(), 1);
    startPosition = spline.GetPoint(startP) + Vector3::up() * 0.5f;
  }
  startPosition += startPositionOffset;
  if (Finish* finish = Finish::Ins()) {
    endP = spline.FindProgress(finish->FinishPosition(), 2);
  } else {
    engine::ContentErrors::Report("level '{}' has no Finish; the finish progress stays 0",
                                  gameObject().Path());
  }
  const float L = spline.length;
  // Beyond 2000 the distance times this factor is 0.2 * L + 2000, so it grows more slowly than the
  // road: for L = 4000 the factor is (800 + 2000) / 4000 = 0.7. The test also keeps a zero length
  // out of the division.
  Upgrades::shared.DistanceCoinMultiplier = L > 2000 ? (0.2f * L + 2000) / L : 1.0f;
}

// Drops each waypoint onto the road below it and moves its object there too. Where the ray finds
// no road, the authored position is kept. The list is cleared first, so repeated calls do not add
// duplicates.
void Level::GetWaypoints() {
  wayPoints.clear();
  if (!wayPointsParent) return;
  const std::uint32_t road = 1u << engine::layers::Road;
  for (engine::Transform* t : wayPointsParent->GetComponentsInChildren<engine::Transform>(false)) {
    if (&t->gameObject() == wayPointsParent.get()) continue;
    Vector3 p = t->position();
    // Normally the ray covers 500 above to 500 below the point. With onlyDown it starts 1 above,
    // so road passing higher overhead is not picked.
    Vector3 origin = p + Vector3::up() * (onlyDown ? 1.0f : 500.0f);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(origin, Vector3::down(), 1000, road, hit)) {
      p.y = hit.point.y;
      t->SetPosition(p);
    }
    wayPoints.push_back(p);
  }
}

std::vector<Vector3> Level::SampleWaypoints(const std::vector<Vector3>& roadPoints) {
  std::vector<Vector3> out;
  if (roadPoints.size() < 2) return out;
  HermitSpline s(roadPoints, 10000);
  if (s.length <= 0) return out;
  for (int i = 0;; ++i) {
    // Computed from i rather than summed up, so rounding does not build up. A length of 70 gives
    // samples at 0, 20, 40 and 60; 80 / 70 is past 1 and ends the loop, and the road's end gets no
    // point of its own.
    float t = kWaypointSpacing * static_cast<float>(i) / s.length;
    if (t > 1) break;
    out.push_back(s.GetPoint(t));
  }
  return out;
}

void Level::CreateWaypointsFromModularRoads() {
  if (modularRoads.empty()) return;
  // The old parent goes first, so the level does not end up with two sets of waypoints.
  if (wayPointsParent) engine::DestroyImmediate(wayPointsParent.get());
  std::vector<Vector3> first;
  if (modularRoads.front()) first = modularRoads.front()->SplinePoints();
  auto samples = SampleWaypoints(first);
  engine::GameObject* parent = engine::GameObject::Create(kWaypointsParentName);
  parent->transform().SetParent(&transform(), false);
  // From here on CreateSpline uses these waypoints instead of the road pieces.
  wayPointsParent = parent;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    engine::GameObject* w = engine::GameObject::Create(std::to_string(i));
    w->transform().SetParent(&parent->transform(), false);
    // Samples are world positions, so they are set after parenting and hold wherever the level
    // stands.
    w->transform().SetPosition(samples[i]);
  }
}

}  // namespace game
