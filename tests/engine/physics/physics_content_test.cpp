// Physics components from scene files, and body lifecycle.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/scene_manager.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/sphere_collider.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;
using engine::Physics;
using engine::RaycastHit;
using engine::Rigidbody;
using nlohmann::json;

TEST(PhysicsContent, SceneFileBuildsBodiesCollidersWheelsAndJoints) {
  engine::World w;
  engine::SceneManager::RegisterScene("PhysicsRig", json::parse(R"({"objects": [
    {"name": "Road", "layer": 8, "components": [{"type": "MeshCollider",
        "vertices": [[-50, 0, -50], [-50, 0, 50], [50, 0, 50], [50, 0, -50]], "indices": [0, 1, 2, 0, 2, 3]}]},
    {"name": "Truck", "layer": 9, "transform": {"position": [0, 1, 0]},
     "components": [{"type": "Rigidbody", "mass": 700, "drag": 0.1, "centerOfMass": [0, 0.8, 0]},
                    {"type": "BoxCollider", "center": [0, 1.2, 0], "size": [1.8, 0.8, 4]}],
     "children": [{"name": "FL", "transform": {"position": [-0.9, 0.65, 1.5]},
                   "components": [{"type": "WheelCollider", "radius": 0.45,
                                   "suspensionSpring": {"spring": 30000},
                                   "sidewaysFriction": {"stiffness": 1.5}}]},
                  {"name": "Cab", "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 2, "direction": 2,
                                                  "center": [0, 2, 0]}]}]},
    {"name": "Trailer", "transform": {"position": [0, 1, -6]},
     "components": [{"type": "Rigidbody", "mass": 300, "isKinematic": true},
                    {"type": "SphereCollider", "radius": 1, "isTrigger": false},
                    {"type": "Joint", "connectedBody": "Truck", "anchor": [0, 0, 3], "kind": 1, "pitchLimit": 10}]}
  ]})"));
  engine::SceneManager::LoadScene("PhysicsRig");
  w.Step(0.02);
  auto* truck = w.FindByPath("Truck");
  ASSERT_NE(truck, nullptr);
  auto* rb = truck->GetComponent<Rigidbody>();
  EXPECT_EQ(rb->mass, 700);
  EXPECT_FLOAT_EQ(rb->drag, 0.1f);
  EXPECT_EQ(rb->centerOfMass(), Vector3(0, 0.8f, 0));
  EXPECT_EQ(rb->compoundColliders().size(), 2u);  // the cab joins the truck's compound
  auto* wheel = w.FindByPath("Truck/FL")->GetComponent<engine::WheelCollider>();
  EXPECT_FLOAT_EQ(wheel->radius, 0.45f);
  EXPECT_EQ(wheel->suspensionSpring.spring, 30000);
  EXPECT_EQ(wheel->suspensionSpring.damper, 4500);  // default kept
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, 1.5f);
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction.extremumSlip, 0.2f);
  EXPECT_EQ(wheel->attachedRigidbody(), rb);
  auto* joint = w.FindByPath("Trailer")->GetComponent<engine::Joint>();
  EXPECT_EQ(joint->connectedBody.get(), rb);
  EXPECT_EQ(joint->kind, engine::JointKind::Hinge);
  EXPECT_TRUE(joint->active());
  EXPECT_TRUE(w.FindByPath("Trailer")->GetComponent<Rigidbody>()->isKinematic());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 10, 3}, {0, -1, 0}, 20, engine::LayerMask::GetMask({"Road"}), hit));
  EXPECT_EQ(hit.gameObject()->name, "Road");
}

TEST(PhysicsContent, BoundsCoverTheColliderInWorldSpace) {
  engine::World w;
  Rigidbody* box = MakeBox("Box", {5, 10, 0}, 1, {2, 1, 4});
  box->useGravity = false;
  w.Step(0.02);
  engine::Bounds b = box->gameObject().GetComponent<engine::BoxCollider>()->bounds();
  EXPECT_NEAR(b.center.x, 5, 1e-3f);
  EXPECT_NEAR(b.size().x, 2, 0.1f);
  EXPECT_NEAR(b.size().z, 4, 0.1f);
  EXPECT_TRUE(b.Contains({5.9f, 10, 1.9f}));
  EXPECT_FALSE(b.Contains({5, 10, 2.5f}));
}

TEST(BodyLifecycle, SleepHoldsABodyUntilWokenAndDisablingRemovesIt) {
  engine::World w;
  Rigidbody* box = MakeBox("Box", {0, 10, 0});
  w.Step(0.02);
  box->Sleep();
  EXPECT_TRUE(box->IsSleeping());
  float y = box->transform().position().y;
  StepFor(w, 1);
  EXPECT_EQ(box->transform().position().y, y);
  box->WakeUp();
  StepFor(w, 0.5f);
  EXPECT_LT(box->transform().position().y, y - 0.5f);

  RaycastHit hit;
  box->gameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, engine::LayerMask::Everything, hit));
  box->gameObject().SetActive(true);
  EXPECT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, engine::LayerMask::Everything, hit));
  EXPECT_EQ(hit.rigidbody, box);
}

}  // namespace
