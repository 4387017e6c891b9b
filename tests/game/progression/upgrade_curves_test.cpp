// The shipped curves keep the economy's shape: cheap first levels, top prices in the tens of
// thousands, torque that rises quickly and then flattens.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/resources.h"
#include "engine/content/scene_builder.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/progression/upgrades.h"

namespace {

using game::Upgrades;

class ShippedCurves : public ::testing::Test {
 protected:
  engine::World world;
  Upgrades* up = nullptr;

  void SetUp() override {
    nlohmann::json entry =
        engine::SceneBuilder::ReadFile(std::string(TORBAKK_SOURCE_DIR) + "/content/curves/upgrades.json");
    engine::Resources::Register("Tests/Upgrades", {{"name", "Upgrades"}, {"components", {entry}}});
    engine::GameObject* go = engine::Instantiate(engine::TemplateRef{"Tests/Upgrades"});
    ASSERT_NE(go, nullptr);
    up = go->GetComponent<Upgrades>();
    ASSERT_NE(up, nullptr);
  }
};

TEST_F(ShippedCurves, PricesRiseFrom100ToTensOfThousands) {
  float previous = 0;
  for (int level = 0; level < 150; ++level) {
    Upgrades::SetEngineLevel(level);
    float cost = up->EngineCost();
    EXPECT_GE(cost, previous) << level;
    previous = cost;
  }
  Upgrades::SetEngineLevel(0);
  EXPECT_EQ(up->EngineCost(), 100);
  Upgrades::SetEngineLevel(149);
  EXPECT_GT(up->EngineCost(), 10000);
  EXPECT_LT(up->EngineCost(), 100000);
}

TEST_F(ShippedCurves, TorqueRisesQuicklyThenFlattens) {
  Upgrades::SetLevel(3);
  auto torqueAt = [&](int level) {
    Upgrades::SetEngineLevel(level);
    return up->Torque();
  };
  const float base = torqueAt(0), quarter = torqueAt(37), top = torqueAt(150);
  EXPECT_FLOAT_EQ(base, 500);
  EXPECT_NEAR(top, 1100, 1);
  // Half the gain within the first quarter, and the last quarter adds little.
  EXPECT_GT(quarter - base, 0.5f * (top - base));
  EXPECT_LT(top - torqueAt(112), 0.15f * (top - base));
  float previous = 0;
  for (int level = 0; level <= 150; ++level) {
    float t = torqueAt(level);
    EXPECT_GE(t, previous) << level;
    previous = t;
  }
}

TEST_F(ShippedCurves, NextStageCurvesStartNearTheFirstStageEnd) {
  EXPECT_NEAR(up->torque2Curve.Evaluate(150.0f / 350), 0.5f, 0.01f);
  EXPECT_NEAR(110 * up->fuel2Curve.Evaluate(0), 71.5f, 0.1f);
  EXPECT_FLOAT_EQ(up->fuel2Curve.Evaluate(1), 1);
  EXPECT_FLOAT_EQ(up->torque2Curve.Evaluate(1), 1);
}

}  // namespace
