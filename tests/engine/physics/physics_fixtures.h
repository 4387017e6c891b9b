/*
 * Builds the scene pieces the physics scenarios share (a static road, a dynamic box, a truck on
 * four wheel colliders) and advances simulated time. The builders take no world, so a scenario
 * creates its engine::World first and then calls them. They hand back plain pointers to use, not
 * to delete. None of them runs a step, so mass, gravity or kinematic state can still be changed
 * before the first one.
 */
#pragma once
// Small worlds for the physics scenarios: roads, boxes and a four-wheeled truck.
#include <array>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/road_mesh.h"
#include "engine/physics/wheel_collider.h"

namespace physicstest {

using engine::math::Quaternion;
using engine::math::Vector3;

inline engine::MeshCollider* MakeRoad(const engine::RoadMesh& mesh, Vector3 at = {},
                                      const std::string& name = "Road") {
  auto* go = engine::GameObject::Create(name);
  go->SetLayer(engine::layers::Road);
  go->transform().SetPosition(at);
  auto* mc = go->AddComponent<engine::MeshCollider>();
  mesh.ApplyTo(*mc);
  return mc;
}

inline engine::Rigidbody* MakeBox(const std::string& name, Vector3 at, float mass = 10,
                                  Vector3 size = Vector3::one()) {
  auto* go = engine::GameObject::Create(name);
  go->transform().SetPosition(at);
  go->AddComponent<engine::BoxCollider>()->size = size;
  auto* rb = go->AddComponent<engine::Rigidbody>();
  rb->mass = mass;
  return rb;
}

// A 700 kg truck whose root sits on the ground when its wheels rest at the target position.
struct Truck {
  engine::GameObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  std::array<engine::WheelCollider*, 4> wheels{};  // FL, FR, RL, RR

  void Drive(float torque) {
    for (auto* w : wheels) w->motorTorque = torque;
  }
  void Brake(float torque) {
    for (auto* w : wheels) w->brakeTorque = torque;
  }
  void Steer(float degrees) {
    wheels[0]->steerAngle = degrees;
    wheels[1]->steerAngle = degrees;
  }
};

inline Truck MakeTruck(Vector3 at, Quaternion rot = Quaternion::identity(), float mass = 700,
                       const std::string& name = "Truck") {
  Truck t;
  t.root = engine::GameObject::Create(name);
  t.root->SetLayer(engine::layers::Vehicle);
  t.root->transform().SetPositionAndRotation(at, rot);
  auto* chassis = t.root->AddComponent<engine::BoxCollider>();
  chassis->center = {0, 1.2f, 0};
  chassis->size = {1.8f, 0.8f, 4.0f};
  t.body = t.root->AddComponent<engine::Rigidbody>();
  t.body->mass = mass;
  t.body->SetCenterOfMass({0, 0.8f, 0});
  // Mount heights are chosen so the root rests at road level: with the 0.3 m of travel half used,
  // a wheel centre hangs 0.15 m under its mount, and 0.65 - 0.15 = 0.5, the wheel radius. The
  // front pair comes first because Steer turns wheels 0 and 1.
  const Vector3 mounts[4] = {
      {-0.9f, 0.65f, 1.5f}, {0.9f, 0.65f, 1.5f}, {-0.9f, 0.65f, -1.5f}, {0.9f, 0.65f, -1.5f}};
  const char* names[4] = {"FL", "FR", "RL", "RR"};
  for (int i = 0; i < 4; ++i) {
    auto* w = engine::GameObject::Create(names[i]);
    w->SetLayer(engine::layers::Vehicle);
    w->transform().SetParent(&t.root->transform(), false);
    w->transform().SetLocalPosition(mounts[i]);
    t.wheels[i] = w->AddComponent<engine::WheelCollider>();
  }
  return t;
}

inline void StepFor(engine::World& w, float seconds) {
  // Rounds to the nearest step count, since the float quotient can land just under a whole number
  // and lose a step. 0.1 s gives 5 steps; less than 0.01 s gives none.
  int n = static_cast<int>(seconds / 0.02f + 0.5f);
  for (int i = 0; i < n; ++i) w.Step(0.02);
}

}  // namespace physicstest
