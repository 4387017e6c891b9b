/*
 * Loads scenes by name into a world without a window and checks what arrives: camera, sun, fog,
 * road mesh and visible renderers, or the error text for a bad scene. A load is followed by one
 * Step before its results or lastError are read. Render settings are reached through a static
 * Current(), so one test checks that a new World starts them afresh.
 */
#include <gtest/gtest.h>

#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/road_ribbon_mesh.h"

namespace {

TEST(RenderScene, TestSceneLoadsHeadlessWithRoadLightAndVisibleRenderers) {
  engine::World world;
  engine::SceneManager::LoadScene("RenderTest");
  world.Step(1.0 / 60);
  // Checked first, so that a failed load stops the test with its message instead of a null camera
  // further down.
  ASSERT_TRUE(world.Get<engine::SceneManager>().lastError().empty())
      << world.Get<engine::SceneManager>().lastError();
  auto* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->farClipPlane, 600);
  // The sky comes from the scene's environment unless the camera names its own.
  EXPECT_FALSE(cam->customSky);
  // The scene's sky has a blue byte of 0xD6, 214 of 255 or about 0.839; the tolerance is far below
  // one byte step, about 0.004.
  EXPECT_NEAR(cam->SkyTop().b, 0xD6 / 255.0f, 1e-4);
  cam->customSky = true;
  cam->skyTopColor = {1, 0, 0, 1};
  EXPECT_EQ(cam->SkyTop().r, 1);
  auto* sun = engine::Light::sun();
  ASSERT_NE(sun, nullptr);
  EXPECT_TRUE(sun->shadows);
  EXPECT_EQ(engine::RenderSettings::Current().fogEndDistance, 260);

  auto* road = world.FindByPath("Road");
  ASSERT_NE(road, nullptr);
  auto* mesh = road->GetComponent<engine::MeshFilter>()->sharedMesh().get();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->subMeshCount(), 3u);
  EXPECT_EQ(road->GetComponent<engine::MeshRenderer>()->materials.size(),
            3u);  // from the scene, not defaults
  ASSERT_NE(world.FindByPath("Road/Terrain"), nullptr);
  EXPECT_TRUE(world.FindByPath("Road")->GetComponent<engine::MeshRenderer>()->isVisible());

  auto* crate = world.FindByPath("Crate A")->GetComponent<engine::MeshRenderer>();
  EXPECT_TRUE(crate->isVisible());
  EXPECT_FLOAT_EQ(crate->MaterialColor(5).r, crate->materials.back().r);  // extra submeshes reuse the last
  EXPECT_GE(world.Get<engine::Renderer>().visible().size(), 8u);
}

TEST(RenderScene, SettingsStartFreshInEveryWorld) {
  {
    // The inner scope destroys this world before the next is made; settings left over from it
    // would show as fog off and an end distance of 5, not 400.
    engine::World world;
    engine::RenderSettings::Current().fog = false;
    engine::RenderSettings::Current().fogEndDistance = 5;
  }
  engine::World world;
  EXPECT_TRUE(engine::RenderSettings::Current().fog);
  EXPECT_EQ(engine::RenderSettings::Current().fogEndDistance, 400);
}

TEST(RenderScene, BadMeshKindIsReportedWithItsPlace) {
  engine::World world;
  engine::SceneManager::RegisterScene("BadMesh",
                                      nlohmann::json::parse(R"({"objects": [{"name": "Thing", "components": [
        {"type": "MeshFilter", "mesh": "teapot"}]}]})"));
  engine::SceneManager::LoadScene("BadMesh");
  world.Step(1.0 / 60);
  // The unknown mesh kind must end up as text, not as an exception, naming both the bad value and
  // the object that holds it.
  const std::string& err = world.Get<engine::SceneManager>().lastError();
  EXPECT_NE(err.find("teapot"), std::string::npos) << err;
  EXPECT_NE(err.find("Thing"), std::string::npos) << err;
}

}  // namespace
