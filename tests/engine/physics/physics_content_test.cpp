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

// Each value checked below is either written in the scene or deliberately left out of it, to tell
// values that were read from defaults that were kept. The joint names its body by the string
// "Truck", which has to resolve to that object's Rigidbody.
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
  // The box on the truck itself and the capsule on its child make two; the wheel on the other
  // child is not counted.
  EXPECT_EQ(rb->compoundColliders().size(), 2u);  // the cab joins the truck's compound
  auto* wheel = w.FindByPath("Truck/FL")->GetComponent<engine::WheelCollider>();
  EXPECT_FLOAT_EQ(wheel->radius, 0.45f);
  EXPECT_EQ(wheel->suspensionSpring.spring, 30000);
  // The scene gives only "spring" inside suspensionSpring, so a partly filled object must not
  // reset its other fields.
  EXPECT_EQ(wheel->suspensionSpring.damper, 4500);  // default kept
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, 1.5f);
  // Likewise absent from the scene, next to a stiffness that is set.
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction.extremumSlip, 0.2f);
  EXPECT_EQ(wheel->attachedRigidbody(), rb);
  auto* joint = w.FindByPath("Trailer")->GetComponent<engine::Joint>();
  EXPECT_EQ(joint->connectedBody.get(), rb);
  EXPECT_EQ(joint->kind, engine::JointKind::Hinge);
  EXPECT_TRUE(joint->active());
  EXPECT_TRUE(w.FindByPath("Trailer")->GetComponent<Rigidbody>()->isKinematic());
  RaycastHit hit;
  // At x = 3 the ray passes beside the truck, whose box is 0.9 m to each side, and the mask admits
  // the Road layer alone.
  ASSERT_TRUE(Physics::Raycast({3, 10, 3}, {0, -1, 0}, 20, engine::LayerMask::GetMask({"Road"}), hit));
  EXPECT_EQ(hit.gameObject()->name, "Road");
}

TEST(PhysicsContent, BoundsCoverTheColliderInWorldSpace) {
  engine::World w;
  Rigidbody* box = MakeBox("Box", {5, 10, 0}, 1, {2, 1, 4});
  // Keeps the box where it was placed during the step, so the bounds can be compared with its
  // starting position.
  box->useGravity = false;
  w.Step(0.02);
  engine::Bounds b = box->gameObject().GetComponent<engine::BoxCollider>()->bounds();
  EXPECT_NEAR(b.center.x, 5, 1e-3f);
  EXPECT_NEAR(b.size().x, 2, 0.1f);
  EXPECT_NEAR(b.size().z, 4, 0.1f);
  // The box spans x from 4 to 6 and z from -2 to 2. The first point is 0.1 m inside on both axes,
  // the second 0.5 m outside in z, well beyond the slack allowed on the size.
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
  // Exact equality: a sleeping body must not drift at all, even with gravity on.
  EXPECT_EQ(box->transform().position().y, y);
  box->WakeUp();
  StepFor(w, 0.5f);
  // Half a second of free fall is about 1.2 m, so 0.5 m leaves ample room.
  EXPECT_LT(box->transform().position().y, y - 0.5f);

  RaycastHit hit;
  box->gameObject().SetActive(false);
  // No step is made between switching the object off or on and the raycast, so queries have to see
  // the change at once. The ray runs from y = 20 to -10 and covers the box wherever it has fallen
  // to.
  EXPECT_FALSE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, engine::LayerMask::Everything, hit));
  box->gameObject().SetActive(true);
  EXPECT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, engine::LayerMask::Everything, hit));
  EXPECT_EQ(hit.rigidbody, box);
}

TEST(BodyLifecycle, RemovingTheBodyLeavesItsCollidersStaticWhereTheyAre) {
  engine::World w;
  Rigidbody* box = MakeBox("Box", {0, 10, 0});
  StepFor(w, 0.5f);
  float y = box->transform().position().y;
  EXPECT_LT(y, 9.5f);
  auto* collider = box->gameObject().GetComponent<engine::BoxCollider>();
  // Destroys only the Rigidbody component. The game object and its collider live on, which keeps
  // `collider` valid for the checks below.
  engine::DestroyImmediate(box);
  StepFor(w, 0.5f);
  EXPECT_EQ(collider->attachedRigidbody(), nullptr);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, engine::LayerMask::Everything, hit));
  EXPECT_EQ(hit.collider, collider);
  // The top face is half a metre above the centre. Had the collider gone on falling for the second
  // half second, the hit would be metres lower.
  EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
}

TEST(BodyLifecycle, ForcesAtAPointTorquesAndConstraintsActOnTheRightAxes) {
  engine::World w;
  Rigidbody* a = MakeBox("A", {0, 10, 0});
  a->useGravity = false;
  Rigidbody* b = MakeBox("B", {5, 10, 0});
  b->useGravity = false;
  // Set before the first step. Of the pushes below, only the one along z is left free to move this
  // box.
  b->constraints =
      engine::RigidbodyConstraints::FreezeRotation | engine::RigidbodyConstraints::FreezePositionY;
  w.Step(0.02);
  // A push on the +x face's top edge, toward +z: moves it along z and spins it about -y... and x.
  for (Rigidbody* r : {a, b}) {
    // The lever (0.5, 0.5, 0) crossed with the impulse (0, 0, 10) gives (5, -5, 0), hence the
    // negative spin about y checked below.
    r->AddForceAtPosition({0, 0, 10}, r->position() + Vector3(0.5f, 0.5f, 0), engine::ForceMode::Impulse);
    // VelocityChange leaves mass out, so the free box gains 5 m/s upward whatever it weighs, while
    // the one with Y frozen stays at 0.
    r->AddForce({0, 5, 0}, engine::ForceMode::VelocityChange);
  }
  w.Step(0.02);
  EXPECT_NEAR(a->velocity().z, 1, 0.02f);
  EXPECT_LT(a->angularVelocity().y, -0.5f);  // the push on the right side turns the front to the left
  EXPECT_NEAR(a->velocity().y, 5, 0.01f);
  EXPECT_NEAR(b->velocity().z, 1, 0.02f);
  // Compared exactly, unlike the velocities: frozen rotation must leave no trace of the off-centre
  // push.
  EXPECT_EQ(b->angularVelocity(), Vector3::zero());
  EXPECT_NEAR(b->velocity().y, 0, 1e-4f);

  // Clears the spin left by the push, so the z reading that follows comes from the torque alone.
  a->SetAngularVelocity({});
  a->AddTorque({0, 0, 2}, engine::ForceMode::VelocityChange);
  w.Step(0.02);
  EXPECT_NEAR(a->angularVelocity().z, 2, 0.02f);
  Rigidbody* c = MakeBox("C", {-5, 10, 0});
  c->useGravity = false;
  c->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // its forward is world +x
  w.Step(0.02);
  // Given in the body's own axes. If it were taken as a world direction, the 3 m/s would show up
  // in z and not in x.
  c->AddRelativeForce({0, 0, 3}, engine::ForceMode::VelocityChange);
  w.Step(0.02);
  EXPECT_NEAR(c->velocity().x, 3, 1e-3f);
  EXPECT_NEAR(c->velocity().z, 0, 1e-3f);
}

}  // namespace
