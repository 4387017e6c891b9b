// The scripted vehicle: held steering and the bend speed limit.
#include "game/traffic/controlled_vehicle.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/run/game_manager.h"

namespace {

using engine::math::Vector3;

// Borrowed pointers into the world passed to Make, valid only as long as that world lives.
struct Scripted {
  game::ControlledVehicle* cv;
  engine::Rigidbody* body;
  engine::WheelCollider* wheel;
};

// A floating body on a straight path along +z, moving at 30 m/s.
Scripted Make(engine::World& w, float blockedAngle) {
  auto* path = engine::GameObject::Create("path");
  for (int i = 0; i < 10; ++i) {
    auto* p = engine::GameObject::Create(std::to_string(i));
    p->transform().SetParent(&path->transform());
    // Ten points 20 m apart, from z = 0 to z = 180, so the path never asks for any steering of its
    // own.
    p->transform().SetPosition({0, 0, 20.0f * static_cast<float>(i)});
  }
  auto* g = engine::GameObject::Create("bison");
  g->AddComponent<engine::BoxCollider>();
  auto* body = g->AddComponent<engine::Rigidbody>();
  body->useGravity = false;
  auto* wheelObj = engine::GameObject::Create("wheel");
  wheelObj->transform().SetParent(&g->transform(), false);
  auto* wheel = wheelObj->AddComponent<engine::WheelCollider>();
  auto* cv = g->AddComponent<game::ControlledVehicle>();
  cv->wayPointsParent = path;
  // Comes after wayPointsParent is set and the points are in place, since the spline is made from
  // them.
  cv->CreateSpline();
  cv->front = {wheel};
  cv->blockSteerAngle = true;
  cv->blockedAngle = blockedAngle;
  cv->maxSpeedOnBend = 10;
  // The first step is taken before the velocity is set, so the step a test measures starts at
  // exactly 30 m/s.
  w.Step(1.0 / 60);
  body->SetVelocity({0, 0, 30});
  return {cv, body, wheel};
}

TEST(ControlledVehicle, HeldSteeringAboveTenDegreesSlowsItToTheBendLimit) {
  struct Case {
    float angle;
    bool slowed;
  };
  // The limit is exclusive and works on the size of the angle: 10 and -10 keep their speed, 10.5
  // and -25 do not.
  for (const Case& c : {Case{10, false}, Case{-10, false}, Case{10.5f, true}, Case{-25, true}}) {
    engine::World w;
    game::GameManager::shared.GameStared = true;
    Scripted s = Make(w, c.angle);
    w.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(s.wheel->steerAngle, c.angle) << "the path runs straight, the steering stays held";
    const float v = s.body->velocity().magnitude();
    if (c.slowed) {
      // One frame moves the speed towards the limit of 10 by 8/60 of the difference: 30 - 20 *
      // 0.133 is about 27.33 m/s.
      EXPECT_NEAR(v, 30 + (10 - 30) * 8.0f / 60, 0.05f) << c.angle;
    } else {
      EXPECT_NEAR(v, 30, 1e-3f) << c.angle;
    }
  }
}

TEST(ControlledVehicle, BeforeTheRunItOnlyLosesVerticalSpeed) {
  engine::World w;
  Scripted s = Make(w, 30);
  // GameStared is not set here. Only y may change, from 5 to 0, and the held angle of 30 must not
  // reach the wheel yet.
  s.body->SetVelocity({1, 5, 30});
  w.Step(1.0 / 60);
  EXPECT_EQ(s.body->velocity(), (Vector3{1, 0, 30}));
  EXPECT_FLOAT_EQ(s.wheel->steerAngle, 0);
}

}  // namespace
