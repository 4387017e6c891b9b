#pragma once
// A traffic spawner: fills its own path with traffic cars when started, keeps spawning at the
// start of the path at random intervals while allowed, and sends its cars away when stopped.
// Started and stopped by TrafficStart / TrafficEnd volumes, at creation, or by the distance to
// the player's truck.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/road/hermit_spline.h"

namespace game {

class TrafficVehicle;

class Traffic : public engine::Component {
 public:
  TORBAKK_COMPONENT(Traffic)

  static constexpr const char* kTemplatesFolder = "TrafficCars/";
  static constexpr float kForceChance = 0.4f;  // share of cars that use forceVehicle when it is set
  static constexpr float kDistanceCheck = 1;   // s between two checks of the distance rule

  int maxVehicles = 5;     // upper bound of live cars
  int vehiclesAmount = 0;  // live cars of this spawner
  engine::TemplateRef forceVehicle;
  std::vector<engine::Ref<engine::GameObject>> wayPoints;
  HermitSpline spline;
  float minSpawnInterval = 1;  // s
  float maxSpawnInterval = 3;  // s
  float minP = 0.1f;           // path progress over which the initial cars are spread
  float maxP = 0.9f;
  float interval = 0;  // s until the next spawn
  float initAmoutOfVehicles = 5;
  float mass = 200;       // kg of every car
  float torque = 200;     // N·m, base motor torque
  float sniffness = 2;    // friction stiffness of the steered wheels
  float maxSpeed = 15;    // m/s, base speed limit
  bool onlyInit = false;  // initial cars only
  bool noInit = false;    // no initial cars
  float randSpeed = 1;    // upper end of the random speed factor
  bool allowSpawning = false;
  engine::Ref<engine::GameObject> wayPointsParent;
  bool automaticllyStart = false;
  bool startFromDistance = false;
  float startingDistance = 100;  // m
  bool randInitCars = false;

  // Whole-process counts for the headless runner's summary.
  struct Shared {
    int spawned = 0;
    int removed = 0;
  };
  static Shared shared;

  void Awake() override;
  void Update() override;

  void CreateSpline();
  engine::TemplateRef GetVehicle() const;
  void StartSpawningEnter();
  void StopSpawningExit();
  // Authoring: reverses the order of the waypoint objects.
  void Reverse();

  // Every live car of this spawner.
  std::vector<TrafficVehicle*> Vehicles() const;
  // A car's removal has begun: it no longer counts.
  void VehicleRemoved();

  bool initialized() const { return initialzedTraffic; }
  const std::vector<engine::TemplateRef>& templates() const { return trafficVehicles; }

 private:
  TrafficVehicle* Spawn(float progress);
  void MarkAllForRemoval();

  std::vector<engine::TemplateRef> trafficVehicles;
  bool initialzedTraffic = false;
  bool startedFromDistance = false;
  float rand = 1;  // speed factor of the car being spawned
  float inter2 = 0;
};

}  // namespace game
