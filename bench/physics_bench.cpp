// Cost of one physics step (all substeps, wheel forces, callbacks) with the player's rig and
// traffic on a 2 km road, for a growing number of traffic cars.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/road_mesh.h"
#include "engine/physics/wheel_collider.h"

namespace {

using engine::math::Vector3;

// Plain pointers to objects made in the scene's world; nothing here deletes them.
struct Vehicle {
  engine::GameObject* root;
  engine::Rigidbody* body;
  std::vector<engine::WheelCollider*> wheels;
};

// Takes one or two axles, as the table of axle positions has two entries; each axle gets a wheel
// on either side.
Vehicle MakeVehicle(const char* name, Vector3 at, float mass, int layer, float length, int axles) {
  Vehicle v;
  v.root = engine::GameObject::Create(name);
  v.root->SetLayer(layer);
  v.root->transform().SetPosition(at);
  auto* box = v.root->AddComponent<engine::BoxCollider>();
  box->center = {0, 1.2f, 0};
  box->size = {1.8f, 0.8f, length};
  v.body = v.root->AddComponent<engine::Rigidbody>();
  v.body->mass = mass;
  v.body->SetCenterOfMass({0, 0.8f, 0});
  float z[2] = {length * 0.35f, -length * 0.35f};
  for (int a = 0; a < axles; ++a)
    for (float x : {-0.9f, 0.9f}) {
      auto* w = engine::GameObject::Create("Wheel");
      w->SetLayer(layer);
      w->transform().SetParent(&v.root->transform(), false);
      // With length 4, two axles sit at z 1.4 and -1.4, and a single one at -1, behind the middle.
      w->transform().SetLocalPosition({x, 0.65f, axles == 1 ? -length * 0.25f : z[a]});
      v.wheels.push_back(w->AddComponent<engine::WheelCollider>());
    }
  return v;
}

class RoadScene {
 public:
  explicit RoadScene(int cars) {
    // The world comes first, since GameObject::Create is not passed one.
    world_ = std::make_unique<engine::World>();
    auto* road = engine::GameObject::Create("Road");
    road->SetLayer(engine::layers::Road);
    road->transform().SetPosition({0, 0, -20});
    engine::RoadMesh::Straight(2000, 16, 0, 400).ApplyTo(*road->AddComponent<engine::MeshCollider>());

    vehicles_.push_back(MakeVehicle("Truck", {0, 0, 0}, 700, engine::layers::Vehicle, 4, 2));
    Vehicle trailer = MakeVehicle("Trailer", {0, 0, -5.4f}, 300, engine::layers::Trailer, 4, 1);
    auto* joint = trailer.root->AddComponent<engine::Joint>();
    // Measured from the trailer's root, the anchor falls at z -5.4 + 3 = -2.4, in the gap between
    // the trailer's box, which ends at -3.4, and the truck's, which ends at -2.
    joint->anchor = {0, 0.8f, 3};
    joint->SetConnectedBody(vehicles_[0].body);
    vehicles_.push_back(trailer);
    for (int i = 0; i < cars; ++i) {
      // Cars stand in pairs, one on each side, and the integer i / 2 gives both the same z: cars 0
      // and 1 at 20, cars 2 and 3 at 35.
      float x = (i % 2 == 0) ? -4.0f : 4.0f;
      vehicles_.push_back(
          MakeVehicle("Car", {x, 0, 20.0f + 15.0f * (i / 2)}, 1000, engine::layers::Traffic, 4, 2));
    }
    // Torque is set once and not cleared, so the vehicles are still being driven during the
    // measured steps.
    for (auto& v : vehicles_)
      for (auto* w : v.wheels) w->motorTorque = 150;
    // 100 steps of 0.02 are two simulated seconds.
    for (int i = 0; i < 100; ++i) world_->Step(0.02);  // settle and get rolling
    physics_ = &world_->Get<engine::Physics>();
  }

  // Calls the physics directly instead of World::Step, which keeps the rest of the frame out of
  // the timing.
  void Step() { physics_->OnPhysicsStep(0.02f); }

  // Keeps everyone on the road: move the pack back once it nears the end.
  void Recycle() {
    for (auto& v : vehicles_) {
      Vector3 p = v.root->transform().position();
      // A vehicle at z 1710 goes to 210; x and y are kept, so it stays in its lane and at its
      // height.
      if (p.z > 1700) v.root->transform().SetPosition({p.x, p.y, p.z - 1500});
    }
  }

 private:
  std::unique_ptr<engine::World> world_;
  engine::Physics* physics_ = nullptr;
  std::vector<Vehicle> vehicles_;
};

void BM_PhysicsStep(benchmark::State& state) {
  RoadScene scene(static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    scene.Step();
    // 200 steps are four simulated seconds. The timer is paused because moving the vehicles is not
    // part of a step's cost.
    if (++n % 200 == 0) {
      state.PauseTiming();
      scene.Recycle();
      state.ResumeTiming();
    }
  }
  // The truck and the trailer are added to the cars, so an argument of 10 reports 12.
  state.counters["vehicles"] = static_cast<double>(state.range(0) + 2);
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
