// Joints: the trailer hitch, run-time connection and missing bodies.
#include "engine/physics/joint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;
using engine::Joint;
using engine::Rigidbody;

// A 300 kg trailer hitched behind `front`'s rear (hitch 2.4 m behind its root): one axle behind
// the centre (a semi-trailer) or two (a full trailer that carries its own weight).
struct Trailer {
  engine::GameObject* root;
  Rigidbody* body;
  Joint* joint;
};
// Places the trailer in line behind the truck, turned the same way. The joint is added but left
// unconnected: the caller has to call SetConnectedBody. The root sits 5.4 m back and the anchor 3
// m ahead of it, which meets the hitch at 5.4 - 3 = 2.4 m behind the truck's root.
Trailer MakeTrailer(const Truck& truck, float mass = 300, const std::string& name = "Trailer",
                    int axles = 1) {
  Trailer tr;
  const engine::Transform& tt = truck.root->transform();
  tr.root = engine::GameObject::Create(name);
  tr.root->SetLayer(engine::layers::Trailer);
  tr.root->transform().SetPositionAndRotation(tt.TransformPoint({0, 0, -5.4f}), tt.rotation());
  auto* box = tr.root->AddComponent<engine::BoxCollider>();
  box->center = {0, 1.2f, 0};
  box->size = {1.8f, 0.8f, 4};
  tr.body = tr.root->AddComponent<Rigidbody>();
  tr.body->mass = mass;
  // Between the hitch at z = 3 and a single axle at z = -1, so the truck carries 0.5 / 4, an
  // eighth of the weight. With two axles at 1.2 and -1.2 it lies between them, and the trailer
  // stands by itself.
  tr.body->SetCenterOfMass({0, 0.8f, -0.5f});
  // Room for two axles only, so `axles` must not exceed 2. With one axle the second entry is not
  // read.
  const float axleZ[2] = {axles == 1 ? -1.0f : 1.2f, -1.2f};
  for (int a = 0; a < axles; ++a)
    for (float x : {-0.9f, 0.9f}) {
      auto* w = engine::GameObject::Create("Wheel");
      w->SetLayer(engine::layers::Trailer);
      w->transform().SetParent(&tr.root->transform(), false);
      w->transform().SetLocalPosition({x, 0.65f, axleZ[a]});
      w->AddComponent<engine::WheelCollider>();
    }
  tr.joint = tr.root->AddComponent<Joint>();
  tr.joint->anchor = {0, 0.8f, 3.0f};  // drawbar tip
  return tr;
}

// World-space offset between the two ends of the joint, near zero while it holds. The joint must
// have a connected body, since it is dereferenced here.
Vector3 HitchGap(const Trailer& tr) {
  Vector3 a = tr.root->transform().TransformPoint(tr.joint->anchor);
  Vector3 b = tr.joint->connectedBody->transform().TransformPoint(tr.joint->connectedAnchor);
  return a - b;
}

TEST(JointScenario, TruckTowsTrailersAroundACurveWithoutExplodingOrJittering) {
  // One 300 kg semi-trailer, then the heavier rig of two full trailers.
  for (int count : {1, 2}) {
    SCOPED_TRACE(count);
    engine::World w;
    const float radius = 40;
    MakeRoad(engine::RoadMesh::Straight(40, 14, 0, 8), {0, 0, -40});
    MakeRoad(engine::RoadMesh::Arc(radius, 180, 14, 60), {0, 0, 0});
    Truck truck = MakeTruck({0, 0, -12});
    std::vector<Trailer> trailers;
    Truck front = truck;
    for (int i = 0; i < count; ++i) {
      trailers.push_back(MakeTrailer(front, 300, "Trailer" + std::to_string(i), count == 1 ? 1 : 2));
      trailers.back().joint->SetConnectedBody(front.body);
      // Wraps the trailer as a Truck so the next one can be placed and hitched behind it. `truck`
      // is a separate copy and still steers and drives the real one.
      front = Truck{trailers.back().root, trailers.back().body, {}};
    }
    StepFor(w, 1);
    for (auto& t : trailers) ASSERT_TRUE(t.joint->active());

    // Follow the arc (centre at (radius, 0, 0)) with a simple steering law.
    float maxGap = 0, maxSpin = 0, maxJerk = 0;
    // The reference stays valid because no trailer is added from here on.
    const Trailer& last = trailers.back();
    Vector3 lastVel = last.body->velocity();
    for (int i = 0; i < 600; ++i) {
      Vector3 p = truck.root->transform().position();
      Vector3 fwd = truck.root->transform().forward();
      float heading = std::atan2(fwd.x, fwd.z);
      // The circle's tangent as a heading, 0 along +z and positive toward +x. At the start of the
      // arc (0, 0, 0) it is atan2(0, 40) = 0; a quarter of the way round the circle, at (40, 0,
      // 40), it is atan2(40, 0) = 90 degrees.
      float desired = p.z < 0 ? 0 : std::atan2(p.z, radius - p.x);  // tangent of the circle
      // Metres outside the lane's centre line: steer right (positive) to come back in.
      float outside = p.z < 0 ? -p.x : Vector3(p.x - radius, 0, p.z).magnitude() - radius;
      // Two degrees of steering for each degree of heading error, plus three for each metre
      // outside. The curve bends toward +x, so on the straight part being outside means a negative
      // x.
      float steer = (desired - heading) * engine::math::Mathf::Rad2Deg * 2 + outside * 3;
      truck.Steer(std::clamp(steer, -30.0f, 30.0f));
      float speed = truck.body->velocity().magnitude();
      // The torque grows with the number of trailers, and the truck coasts once it reaches 8 m/s.
      truck.Drive(speed < 8 ? 400.0f * count : 0.0f);
      w.Step(0.02);
      Vector3 v = last.body->velocity();
      // Leaves the jolt of setting off out of the maxima, about the first second.
      if (i > 50) {
        for (auto& t : trailers) maxGap = std::max(maxGap, HitchGap(t).magnitude());
        maxSpin = std::max(maxSpin, last.body->angularVelocity().magnitude());
        // Change of velocity over one step, so the limit of 8 allows 0.16 m/s per step. A steady
        // turn at 8 m/s on a 40 m radius already needs 64 / 40 = 1.6 m/s^2, and a spin of 0.2
        // rad/s.
        maxJerk = std::max(maxJerk, (v - lastVel).magnitude() / 0.02f);
      }
      // Updated in the skipped steps too, so the first measured difference spans a single step.
      lastVel = v;
    }
    // Through most of the half circle, on the road, upright, hitched.
    EXPECT_GT(truck.root->transform().position().x, radius * 0.8f);
    for (auto& t : trailers) {
      Vector3 tp = t.root->transform().position();
      EXPECT_NEAR(Vector3(tp.x - radius, 0, tp.z).magnitude(), radius, 4);
      // An up.y of 0.95 is a lean of about 18 degrees.
      EXPECT_GT(t.root->transform().up().y, 0.95f);
    }
    EXPECT_GT(truck.root->transform().up().y, 0.95f);
    EXPECT_LT(maxGap, 0.05f);
    EXPECT_LT(maxSpin, 0.6f);
    EXPECT_LT(maxJerk, 8.0f);  // m/s^2 step to step: no shaking
  }
}

TEST(JointScenario, SecondTrailerCanBeConnectedAtRunTime) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(200, 14, 0, 20), {0, 0, -60});
  Truck truck = MakeTruck({0, 0, 0});
  Trailer first = MakeTrailer(truck);
  first.joint->SetConnectedBody(truck.body);
  Truck asFront{first.root, first.body, {}};
  Trailer second = MakeTrailer(asFront, 300, "Trailer2");
  StepFor(w, 1);
  // Built in the right place but never connected, so a second of stepping must leave it inactive.
  EXPECT_FALSE(second.joint->active());
  second.joint->SetConnectedBody(first.body);
  truck.Drive(600);
  StepFor(w, 4);
  EXPECT_TRUE(second.joint->active());
  // Only the truck is driven, so this speed must have come through both hitches.
  EXPECT_GT(second.body->velocity().z, 3);
  EXPECT_LT(HitchGap(second).magnitude(), 0.05f);
  EXPECT_LT(HitchGap(first).magnitude(), 0.05f);
}

TEST(JointScenario, JointWithoutConnectedBodyStaysInactiveAndReports) {
  int errors = 0;
  // The sink refers to the local `errors`, so it is removed before the test ends. It stays
  // registered until the inner scope has destroyed the world.
  int token = engine::Log::AddSink(
      [&](engine::Log::Level l, const std::string&) { errors += l == engine::Log::Level::Error; });
  {
    engine::World w;
    Rigidbody* box = MakeBox("Box", {0, 5, 0});
    auto* j = box->gameObject().AddComponent<Joint>();
    Rigidbody* other = MakeBox("Other", {0, 8, 0});
    j->SetConnectedBody(other);
    // The connected body goes before the first step, so the joint has a target that was set and
    // then lost.
    engine::DestroyImmediate(&other->gameObject());
    StepFor(w, 0.5f);
    EXPECT_FALSE(j->active());
    EXPECT_LT(box->transform().position().y, 5);  // falls freely
  }
  engine::Log::RemoveSink(token);
  EXPECT_GE(errors, 1);
}

TEST(JointScenario, HingeTurnsOnlyAboutItsAxisWithinLimits) {
  engine::World w;
  Rigidbody* post = MakeBox("Post", {0, 5, 0});
  post->SetIsKinematic(true);
  Rigidbody* door = MakeBox("Door", {1, 5, 0}, 5, {1, 1, 0.1f});
  auto* j = door->gameObject().AddComponent<Joint>();
  j->kind = engine::JointKind::Hinge;
  // The door's centre is at x = 1, so the hinge line runs along its edge at x = 0.5.
  j->anchor = {-0.5f, 0, 0};
  j->axis = {0, 0, 1};  // swings down under gravity about z
  j->minAngle = -45;
  j->maxAngle = 45;
  j->SetConnectedBody(post);
  StepFor(w, 3);
  Vector3 e = door->transform().right();
  // `right` points from the hinge to the free edge. Hanging down makes e.y negative, hence the
  // sign: (0.71, -0.71) gives 45. Gravity would take the door on to 90, so it comes to rest
  // against a limit.
  float angle = std::atan2(-e.y, e.x) * engine::math::Mathf::Rad2Deg;
  EXPECT_NEAR(angle, 45, 4);
  EXPECT_NEAR(door->transform().forward().z, 1, 0.02f);  // no twist off the hinge plane
}

TEST(JointScenario, JointBreaksBeyondItsBreakForce) {
  engine::World w;
  Rigidbody* post = MakeBox("Post", {0, 5, 0});
  post->SetIsKinematic(true);
  Rigidbody* weight = MakeBox("Weight", {0, 3.5f, 0}, 100);
  auto* j = weight->gameObject().AddComponent<Joint>();
  // 3.5 + 1.5 = 5, the height of the post's centre, so the joint starts without a gap.
  j->anchor = {0, 1.5f, 0};
  j->breakForce = 500;  // less than the weight's 981 N
  j->SetConnectedBody(post);
  StepFor(w, 1);
  // Breaking removes the component itself, so `j` must not be used after the steps.
  EXPECT_EQ(weight->gameObject().GetComponent<Joint>(), nullptr);
  // Falling the 3.5 m to zero takes about 0.85 s of the one second, so the joint has to give way
  // almost at once.
  EXPECT_LT(weight->transform().position().y, 0);
}

}  // namespace
