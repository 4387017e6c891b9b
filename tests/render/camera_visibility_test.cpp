#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "tests/support/recorder.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::math::Quaternion;
using engine::math::Vector3;

class CameraFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world.screen().width = 1280;
    world.screen().height = 720;
    camObj = GameObject::Create("Cam");
    camObj->tag = "MainCamera";
    cam = camObj->AddComponent<Camera>();
  }
  engine::MeshRenderer* BoxAt(const Vector3& p, float size = 1) {
    GameObject* g = GameObject::Create("Box");
    g->transform().SetPosition(p);
    auto* f = g->AddComponent<engine::MeshFilter>();
    f->kind = engine::MeshKind::Box;
    f->size = {size, size, size};
    return g->AddComponent<engine::MeshRenderer>();
  }
  engine::World world;
  GameObject* camObj = nullptr;
  Camera* cam = nullptr;
};

TEST_F(CameraFixture, ViewportPointsFollowALeftHandedCameraLookingAlongZ) {
  camObj->transform().SetPosition({0, 1, -10});
  auto v = cam->WorldToViewportPoint({0, 1, 0});
  EXPECT_NEAR(v.x, 0.5f, 1e-4);
  EXPECT_NEAR(v.y, 0.5f, 1e-4);
  EXPECT_NEAR(v.z, 10, 1e-4);
  EXPECT_GT(cam->WorldToViewportPoint({2, 1, 0}).x, 0.5f);  // +x is right
  EXPECT_GT(cam->WorldToViewportPoint({0, 3, 0}).y, 0.5f);  // +y is up
  EXPECT_LT(cam->WorldToViewportPoint({0, 1, -20}).z, 0);   // behind
  // The top edge of the view at distance d is d * tan(fov / 2) above the axis.
  float top = 10 * std::tan(30 * engine::math::Mathf::Deg2Rad);
  EXPECT_NEAR(cam->WorldToViewportPoint({0, 1 + top, 0}).y, 1, 1e-4);
  auto s = cam->WorldToScreenPoint({0, 1, 0});
  EXPECT_NEAR(s.x, 640, 1e-2);
  EXPECT_NEAR(s.y, 360, 1e-2);
  // Back again through the viewport and through a screen ray.
  auto back = cam->ViewportToWorldPoint({0.25f, 0.75f, 7});
  auto vp = cam->WorldToViewportPoint(back);
  EXPECT_NEAR(vp.x, 0.25f, 1e-4);
  EXPECT_NEAR(vp.y, 0.75f, 1e-4);
  Vector3 o, d;
  cam->ScreenPointToRay({640, 360, 0}, o, d);
  EXPECT_NEAR(d.z, 1, 1e-4);
}

TEST_F(CameraFixture, RotatedCameraLooksAlongItsForward) {
  camObj->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // now looking along +x
  EXPECT_GT(cam->WorldToViewportPoint({5, 0, 0}).z, 0);
  EXPECT_LT(cam->WorldToViewportPoint({5, 0, 2}).x, 0.5f);  // old forward (+z) is now to the left
}

TEST_F(CameraFixture, MainPrefersTheTaggedEnabledCamera) {
  GameObject* other = GameObject::Create("Other");
  camObj->tag = "Untagged";
  auto* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);  // first camera when none is tagged
  other->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::main(), cam);
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraFixture, VisibilityIsCulledToTheMainCameraEveryFrameWithoutAWindow) {
  cam->farClipPlane = 100;
  auto* ahead = BoxAt({0, 0, 20});
  auto* behind = BoxAt({0, 0, -20});
  auto* beyondFar = BoxAt({0, 0, 150});
  auto* farSide = BoxAt({60, 0, 20});           // well outside the 60 degree view
  auto* straddling = BoxAt({0, 0, 100.4f}, 2);  // crosses the far plane
  auto* hidden = BoxAt({0, 0, 10});
  hidden->SetEnabled(false);
  world.Step(1.0 / 60);
  EXPECT_TRUE(ahead->isVisible());
  EXPECT_FALSE(behind->isVisible());
  EXPECT_FALSE(beyondFar->isVisible());
  EXPECT_FALSE(farSide->isVisible());
  EXPECT_TRUE(straddling->isVisible());
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_EQ(world.Get<engine::Renderer>().visible().size(), 2u);

  // Turning around swaps what is seen on the next frame.
  camObj->transform().SetRotation(Quaternion::Euler(0, 180, 0));
  world.Step(1.0 / 60);
  EXPECT_FALSE(ahead->isVisible());
  EXPECT_TRUE(behind->isVisible());

  // No camera: nothing is visible.
  cam->SetEnabled(false);
  world.Step(1.0 / 60);
  EXPECT_FALSE(behind->isVisible());
}

// With minAspect a squarer or taller window keeps the sides of the view: a point on the side edge
// at 16:9 stays on the edge at 4:3, and a tall window opens up only to the cap.
TEST_F(CameraFixture, MinAspectKeepsTheWidthOfTheViewInSquarerWindows) {
  const float tanHalf = std::tan(30 * engine::math::Mathf::Deg2Rad);
  const Vector3 edge{10 * tanHalf * 16.0f / 9.0f, 0, 10};  // on the right edge at 16:9, 10 m ahead
  struct Case {
    int w, h;
    float minAspect, edgeX, fov;
  };
  for (Case c : {Case{1280, 720, 16.0f / 9.0f, 1, 60}, Case{1024, 768, 16.0f / 9.0f, 1, -1},
                 Case{1024, 768, 0, -1, 60}, Case{720, 1280, 16.0f / 9.0f, -1, Camera::kMaxFieldOfView}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " min " + std::to_string(c.minAspect));
    world.screen().width = c.w;
    world.screen().height = c.h;
    cam->minAspect = c.minAspect;
    if (c.edgeX > 0) {
      EXPECT_NEAR(cam->WorldToViewportPoint(edge).x, c.edgeX, 1e-3f);
    }
    if (c.fov > 0) {
      EXPECT_NEAR(cam->verticalFieldOfView(), c.fov, 1e-3f);
    }
  }
  world.screen().width = 1024;
  world.screen().height = 768;
  cam->minAspect = 0;
  EXPECT_GT(cam->WorldToViewportPoint(edge).x, 1) << "without it 4:3 crops the sides";
  // The ray through a viewport point and the projection agree at the widened view.
  cam->minAspect = 16.0f / 9.0f;
  const Vector3 p = cam->ViewportToWorldPoint({0.9f, 0.2f, 7});
  const Vector3 back = cam->WorldToViewportPoint(p);
  EXPECT_NEAR(back.x, 0.9f, 1e-4f);
  EXPECT_NEAR(back.y, 0.2f, 1e-4f);
}

// Drawn nearest first (by the nearest point of each box), so what lies behind fails the depth
// test before it is shaded; a big box the camera stands in comes first.
TEST_F(CameraFixture, VisibleRenderersAreListedNearestFirst) {
  auto* far = BoxAt({0, 0, 60});
  auto* mid = BoxAt({3, 0, 30});
  auto* wide = BoxAt({0, 0, 50}, 104);  // reaches back over the camera
  auto* nearest = BoxAt({-2, 1, 8});
  world.Step(1.0 / 60);
  const std::vector<engine::MeshRenderer*> want{wide, nearest, mid, far};
  EXPECT_EQ(world.Get<engine::Renderer>().visible(), want);
  // The order follows the camera.
  camObj->transform().SetPosition({0, 0, 70});
  camObj->transform().SetRotation(Quaternion::Euler(0, 180, 0));
  world.Step(1.0 / 60);
  const std::vector<engine::MeshRenderer*> back{wide, far, mid, nearest};
  EXPECT_EQ(world.Get<engine::Renderer>().visible(), back);
}

}  // namespace
