#pragma once
// One level scene's road and settings. The road spline is built on the first access to Ins(),
// from the snapped waypoints or from the modular road pieces.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "engine/road/road_piece.h"
#include "game/road/hermit_spline.h"
#include "game/run/tutorial_steps.h"

namespace game {

class Level : public engine::Component {
 public:
  TORBAKK_COMPONENT(Level)

  static constexpr const char* kMainScene = "Game";
  static constexpr const char* kWaypointsParentName = "waypoints parent";
  static constexpr float kWaypointSpacing = 20;  // m of road between authored waypoints

  engine::Ref<engine::GameObject> wayPointsParent;
  bool onlyDown = false;
  std::vector<engine::Ref<engine::RoadPiece>> modularRoads;
  std::vector<engine::math::Vector3> wayPoints;
  HermitSpline spline;
  engine::math::Vector3 startPosition;
  engine::math::Vector3 startPositionOffset;
  float startP = 0;
  float endP = 0;
  float cameraDistance = 600;  // m, far clip of the follow camera
  float shadowDistance = 200;  // m
  float moreFuel = 0;          // extra tank capacity of this level
  int audio = 0;               // ambience loop index
  TutorialSteps tutorialSteps = TutorialSteps::End;

  // The level of the loaded level scene; the first access builds its spline.
  static Level* Ins();

  void CreateSpline();
  void GetWaypoints();
  // Authoring: replaces the waypoints with one every 20 m along the modular pieces.
  void CreateWaypointsFromModularRoads();
  // The points CreateWaypointsFromModularRoads places, for the content tool.
  static std::vector<engine::math::Vector3> SampleWaypoints(
      const std::vector<engine::math::Vector3>& roadPoints);

  bool initialized() const { return initialized_; }

  void Awake() override;
  void Start() override;

 private:
  std::vector<engine::math::Vector3> RoadPoints() const;
  // A developer start stores the scene's tutorial step once per process, so restarts of the
  // same scene let the tutorial advance.
  void StoreTutorialStepOnce();
  bool initialized_ = false;
  static inline engine::Ref<Level> ins_;
  struct Shared;
  static Shared shared;
  friend struct LevelStatics;
};

}  // namespace game
