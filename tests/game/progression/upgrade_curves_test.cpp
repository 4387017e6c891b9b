// The shipped curves keep the economy's shape: cheap first levels, top prices in the tens of
// thousands, torque that rises quickly and then flattens.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/resources.h"
#include "engine/content/scene_builder.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/progression/upgrades.h"
#include "game/run/levels_manager.h"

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

TEST_F(ShippedCurves, NextStageTorqueStartsNearTheFirstStageEnd) {
  EXPECT_NEAR(up->torque2Curve.Evaluate(150.0f / 350), 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(up->fuel2Curve.Evaluate(1), 1);
  EXPECT_FLOAT_EQ(up->torque2Curve.Evaluate(1), 1);
}

// The next stage's fuel curve is read from the fuel level the stage began with, so its first point is
// every arriving player's tank: it must leave the fuel upgrade something to do.
TEST_F(ShippedCurves, NextStageStartsWithASmallTankThatFuelLevelsRefill) {
  auto* catalogue = engine::GameObject::Create("Catalogue");
  catalogue->SetActive(false);
  catalogue->AddComponent<game::LevelsManager>()->levels.resize(12);
  struct Case {
    int fuelLevel;  // at the end of the first stage
  };
  for (const Case& c : std::vector<Case>{{0}, {40}, {150}}) {
    SCOPED_TRACE(c.fuelLevel);
    world.prefs().DeleteKey("FUEL_LEVEL_AT_START_OF_STAGE");
    Upgrades::SetFuelLevel(c.fuelLevel);
    Upgrades::SetLevel(11);
    const float lastOfFirst = up->FuelMax();
    Upgrades::SetLevel(12);
    const float firstOfNext = up->FuelMax();
    EXPECT_LE(firstOfNext, 10 + 25) << "no free tank of 80 at the stage start";
    EXPECT_GE(firstOfNext, 10 + 15) << "the heavier rig still gets a tank to start with";
    if (c.fuelLevel == 0) {
      EXPECT_GT(firstOfNext, lastOfFirst);
    }
    // Fuel levels bought in the stage fill the tank up again, steadily.
    float previous = firstOfNext;
    for (int more = 25; c.fuelLevel + more <= 350; more += 25) {
      Upgrades::SetFuelLevel(c.fuelLevel + more);
      const float now = up->FuelMax();
      EXPECT_GT(now - previous, 5) << "+" << more;
      previous = now;
    }
    EXPECT_NEAR(previous, 10 + 110, 5) << "near the cap the tank is full size";
  }
}

}  // namespace
