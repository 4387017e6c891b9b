/*
 * Checks the arithmetic behind the upgrades: prices, level caps, fuel capacity, torque, stiffness
 * and coin rate, with the prefs and run values they read. Tests set levels through the static
 * setters and compare the results with numbers worked out by hand. Table tests build a nested
 * engine::World for each row, so stored levels and Upgrades::shared start afresh, and copy in the
 * curves a formula needs. The catalogue size, the open-world flag and the tutorial step select
 * which branch of a formula applies, so they are set before the value is read.
 */
#include "game/progression/upgrades.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/run/game_manager.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"

namespace {

using engine::math::AnimationCurve;
using game::GameManager;
using game::Tutorial;
using game::TutorialSteps;
using game::Upgrades;

// An Upgrades object with straight-line curves, so each formula can be checked by hand:
// prices(t) = 0.5 + 0.5 t, the torque and fuel shapes t.
class UpgradesTest : public ::testing::Test {
 protected:
  // Has to exist before SetUp() creates an object; as a member it is constructed earlier.
  engine::World world;
  // Borrowed from the object created in SetUp(); the fixture does not delete it.
  Upgrades* up = nullptr;

  void SetUp() override {
    up = engine::GameObject::Create("Upgrades")->AddComponent<Upgrades>();
    // Starts at 0.5 and not 0, so halfway to the cap the factor is 0.75.
    up->prices = AnimationCurve::Linear(0, 0.5f, 1, 1);
    up->torqueCurve = AnimationCurve::Linear(0, 0, 1, 1);
    up->torque2Curve = AnimationCurve::Linear(0, 0, 1, 1);
    up->fuel2Curve = AnimationCurve::Linear(0, 0, 1, 1);
  }

  // A catalogue of n records, without loading any level scene.
  void Catalogue(int n) {
    // Set before the component is added, so it is already in place for any start-up code of
    // LevelsManager.
    game::LevelsManager::shared.loadFromLevel = true;
    auto* lm = engine::GameObject::Create("LevelsManager")->AddComponent<game::LevelsManager>();
    // The records stay default-constructed, since the number of levels is what marks where the
    // next stage begins.
    lm->levels.resize(static_cast<std::size_t>(n));
  }
};

TEST_F(UpgradesTest, FreshInstallDefaultsAndLevelBookkeeping) {
  EXPECT_EQ(Upgrades::Ins(), up);
  EXPECT_EQ(Upgrades::Coins(), 0);
  EXPECT_EQ(Upgrades::Level(), 0);
  EXPECT_EQ(Upgrades::FuelLevel() + Upgrades::EngineLevel() + Upgrades::CoinsMultiplierLevel(), 0);
  EXPECT_EQ(Upgrades::CurrentFuel(), 10);
  EXPECT_TRUE(Upgrades::IsFuel());
  // The base price grows from 0 with the level, so at level 0 only the fixed 100 remains.
  for (const char* key : {"Fuel", "Engine", "Coins"}) EXPECT_EQ(up->GetCost(key), 100) << key;

  // Going up to 7 and back to 4 separates the two values: Level follows the last call, MaxLevel
  // keeps the highest.
  Upgrades::SetLevel(7);
  Upgrades::SetLevel(4);
  EXPECT_EQ(Upgrades::Level(), 4);
  EXPECT_EQ(Upgrades::MaxLevel(), 7);
  EXPECT_EQ(Upgrades::shared.LevelLocal, 4);
  // The keys are spelled out here, so renaming one, which would lose stored progress, fails the
  // test.
  EXPECT_EQ(world.prefs().GetInt("Prefs_Level"), 4);
  EXPECT_EQ(world.prefs().GetInt("Prefs_MaxLevel"), 7);

  Upgrades::SetCurrentFuel(-0.5f);
  EXPECT_FALSE(Upgrades::IsFuel());
  // Another type under the key reads as the default.
  world.prefs().SetString("Prefs_Coins", "lots");
  EXPECT_EQ(Upgrades::Coins(), 0);
}

// For example, Fuel at level 7 has a base of 7 * 300 = 2100 and a curve value of 0.5 + 0.5 * 7 /
// 150 = 0.52333. That gives 1199 with the fixed 100, and rounding down to 50 makes it 1150.
TEST_F(UpgradesTest, PricesFollowLevelCapAndCurve) {
  struct Case {
    std::string key;
    int level;
    bool nextStage;
    float cost;
  };
  // (base * prices(level / cap) + 100) rounded down to 50; the coin base is itself rounded to 50.
  const std::vector<Case> cases{
      {"Fuel", 7, false, 1150},                                     // 2100 * 0.52333 + 100 = 1199
      {"Engine", 7, false, 1150},    {"MoreCoins", 7, false, 600},  // RoundTo50(1050) * 0.52333 + 100 = 649.5
      {"Coins", 1, false, 150},                                     // RoundTo50(150) * 0.50333 + 100 = 175.5
      {"Engine", 150, false, 45100},                                // the end of the curve
      {"Fuel", 200, false, 60100},   // beyond the cap the curve holds its end value
      {"Engine", 150, true, 32200},  // cap 350: 45000 * 0.71429 + 100 = 32242.9
  };
  for (const Case& c : cases) {
    // The row's own world starts with empty prefs and goes away at the end of the row, while the
    // fixture's world, and with it up, stays alive to lend its curve.
    engine::World w;
    Upgrades* u = engine::GameObject::Create("U")->AddComponent<Upgrades>();
    u->prices = up->prices;
    // Level 3 with three records is past the catalogue, which raises the cap from 150 to 350. The
    // same engine level 150 is then 150 / 350 of the way, and so costs less.
    if (c.nextStage) {
      game::LevelsManager::shared.loadFromLevel = true;
      engine::GameObject::Create("L")->AddComponent<game::LevelsManager>()->levels.resize(3);
      Upgrades::SetLevel(3);
    }
    // All three levels get the same value, so the key alone decides which base price is used.
    Upgrades::SetFuelLevel(c.level);
    Upgrades::SetEngineLevel(c.level);
    Upgrades::SetCoinsMultiplierLevel(c.level);
    // Exact comparison works because each result is a whole multiple of 50.
    EXPECT_EQ(u->GetCost(c.key), c.cost) << c.key << " at " << c.level;
  }
}

TEST_F(UpgradesTest, CapsAndNextStage) {
  // No catalogue: never the next stage.
  Upgrades::SetLevel(1000);
  EXPECT_FALSE(Upgrades::IsNextGameStage());
  EXPECT_EQ(Upgrades::MaxUpgradeLevel("Fuel"), 150);

  Catalogue(5);
  Upgrades::SetLevel(4);
  EXPECT_FALSE(Upgrades::IsNextGameStage());
  EXPECT_FALSE(Upgrades::shared.isTrailer2Added);
  // Level 5 equals the catalogue size and is the first level of the next stage; level 4 was the
  // last of the first.
  Upgrades::SetLevel(5);
  EXPECT_EQ(Upgrades::MaxUpgradeLevel("Engine"), 350);
  EXPECT_TRUE(Upgrades::shared.isTrailer2Added);

  Upgrades::SetLevel(2);
  EXPECT_EQ(Upgrades::MaxUpgradeLevel("Engine"), 150);
  // The open world raises the cap by itself: the level is still 2, inside the first stage.
  GameManager::shared.openWorldChallengeLocal = true;
  EXPECT_EQ(Upgrades::MaxUpgradeLevel("Engine"), 350);
  Upgrades::SetEngineLevel(200);
  EXPECT_FALSE(Upgrades::IsMax("Engine"));
  // Back in normal mode a level reached in the open world shows as maximal.
  GameManager::shared.openWorldChallengeLocal = false;
  EXPECT_TRUE(Upgrades::IsMax("Engine"));
  EXPECT_FALSE(Upgrades::IsMax("Fuel"));
  Upgrades::SetFuelLevel(150);
  EXPECT_TRUE(Upgrades::IsMax("Fuel"));
}

// No catalogue exists here, so the stage cap is 150, yet AddLevel() goes on to 350: 348 + 5 = 353
// is cut to 350.
TEST_F(UpgradesTest, AddLevelCapsAt350AndFillsTheTankAfterFuel) {
  Upgrades::SetLevel(5);
  Upgrades::SetFuelLevel(348);
  // A nearly empty tank, so that the refill after the fuel upgrade is visible.
  Upgrades::SetCurrentFuel(1);
  up->AddLevel("Fuel", 5);
  EXPECT_EQ(Upgrades::FuelLevel(), 350);
  EXPECT_FLOAT_EQ(Upgrades::CurrentFuel(), up->FuelMax());
  // The first-stage share is full at 80, the open-world share of 40 counts for nothing, and 10 is
  // the fixed part.
  EXPECT_FLOAT_EQ(Upgrades::CurrentFuel(), 80 + 40 * 0 + 10);

  Upgrades::SetEngineLevel(349);
  // 349 + 3 = 352 is cut to 350 as well.
  up->AddLevel("Engine", 3);
  EXPECT_EQ(Upgrades::EngineLevel(), 350);
  // Keys are exact: anything but "Fuel" and "Engine" is the coin multiplier.
  up->AddLevel("fuel", 2);
  up->AddLevel("x2 Coins", 1);
  // 2 from "fuel" and 1 from "x2 Coins" add up to 3; GetLevel() below falls back to the coin
  // multiplier in the same way.
  EXPECT_EQ(Upgrades::CoinsMultiplierLevel(), 3);
  EXPECT_EQ(Upgrades::FuelLevel(), 350);
  EXPECT_EQ(Upgrades::GetLevel("Engine"), 350);
  EXPECT_EQ(Upgrades::GetLevel("anything"), 3);
}

TEST_F(UpgradesTest, FuelCapacityInEveryBranch) {
  struct Case {
    const char* name;
    TutorialSteps step;
    int level;
    int fuelLevel;
    bool openWorld;
    float fuelMax;
  };
  // The usual tank is 80 * min(level / 150, 1) + 10, so level 75 gives 40 + 10, with 3 more on the
  // first levels. In the open world levels 150 to 350 add up to 40: level 250 is halfway and adds
  // 20. The first three tutorial steps listed give a fixed tank whatever the fuel level, while
  // TwoMountains uses the formula with 12 in place of 10.
  const std::vector<Case> cases{
      {"first levels", TutorialSteps::End, 0, 75, false, 40 + 10 + 3},
      {"later levels", TutorialSteps::End, 4, 75, false, 40 + 10},
      {"capped share", TutorialSteps::End, 4, 200, false, 80 + 10},
      {"open world below 150", TutorialSteps::End, 4, 75, true, 40 + 10},
      {"open world above 150", TutorialSteps::End, 4, 250, true, 80 + 20 + 10},
      {"tutorial first drive", TutorialSteps::FirstDrive, 0, 300, false, 7},
      {"tutorial buy fuel", TutorialSteps::BuyFuel, 0, 300, false, 12},
      {"tutorial second drive", TutorialSteps::SecondDrive, 0, 300, false, 12},
      {"tutorial two mountains", TutorialSteps::TwoMountains, 0, 75, false, 40 + 12 + 3},
  };
  for (const Case& c : cases) {
    engine::World w;
    Upgrades* u = engine::GameObject::Create("U")->AddComponent<Upgrades>();
    Tutorial::SetCurrStep(c.step);
    Upgrades::SetLevel(c.level);
    Upgrades::SetFuelLevel(c.fuelLevel);
    GameManager::shared.openWorldChallengeLocal = c.openWorld;
    EXPECT_NEAR(u->FuelMax(), c.fuelMax, 1e-4) << c.name;
  }
}

// The next stage measures fuel from the level the player had on entering it, which is stored at
// the first read and then left alone.
TEST_F(UpgradesTest, NextStageFuelStartsFromTheLevelStoredOnce) {
  Catalogue(5);
  Upgrades::SetLevel(5);
  Upgrades::SetFuelLevel(100);
  EXPECT_FALSE(world.prefs().HasKey("FUEL_LEVEL_AT_START_OF_STAGE"));
  // This read writes the pref: the key is absent before it and holds 100 after. The share is (100
  // - 100) / 250 = 0, so FuelMax() is just the fixed 10.
  EXPECT_NEAR(up->MoreFuel(), 0, 1e-4);
  EXPECT_EQ(world.prefs().GetInt("FUEL_LEVEL_AT_START_OF_STAGE"), 100);
  EXPECT_NEAR(up->FuelMax(), 10, 1e-4);

  Upgrades::SetFuelLevel(225);  // (225 - 100) / 250 of the way
  // Half of the 110 the next stage can give: 125 / 250 = 0.5 on the straight curve, times 110 is
  // 55.
  EXPECT_NEAR(up->MoreFuel(), 55, 1e-3);
  // A visit to the first stage and back keeps the stored start.
  Upgrades::SetLevel(2);
  // Back in the first stage the old formula applies, and level 225 is beyond 150, so the share is
  // the full 80.
  EXPECT_NEAR(up->MoreFuel(), 80, 1e-3);
  Upgrades::SetLevel(6);
  EXPECT_NEAR(up->MoreFuel(), 55, 1e-3);
  EXPECT_EQ(world.prefs().GetInt("FUEL_LEVEL_AT_START_OF_STAGE"), 100);
}

TEST_F(UpgradesTest, NextStageFuelStartIsAtMost150) {
  Catalogue(5);
  Upgrades::SetLevel(5);
  Upgrades::SetFuelLevel(200);
  // The start is limited to 150 when it is used, not when it is stored: the pref keeps 200, while
  // the share is 50 / 200 = 0.25 of 110.
  EXPECT_NEAR(up->MoreFuel(), 110 * 0.25f, 1e-3);  // (200 - 150) / 200
  EXPECT_EQ(world.prefs().GetInt("FUEL_LEVEL_AT_START_OF_STAGE"), 200);
}

// The base is 600 below level 3 and 500 from there on, with 50 more once the second trailer is
// added. In the first stage the engine multiplies it by up to 2.2 at level 150: level 75 gives 1 +
// 0.5 * 1.2 = 1.6. The open world adds up to 0.3 more between 150 and 350, so 250 gives 2.35.
TEST_F(UpgradesTest, TorqueInEveryBranch) {
  struct Case {
    const char* name;
    int catalogue;  // 0: none
    int level;
    int engineLevel;
    bool openWorld;
    float minTorque;
    float torque;
  };
  const std::vector<Case> cases{
      {"first levels", 0, 2, 0, false, 600, 600},
      {"from level 3", 0, 3, 75, false, 500, 1.6f * 500},
      {"capped gain", 0, 3, 300, false, 500, 2.2f * 500},
      {"open world at 150", 0, 3, 150, true, 500, 2.2f * 500},
      {"open world at 250", 0, 3, 250, true, 500, 2.35f * 500},
      {"open world at 350", 0, 3, 350, true, 500, 2.5f * 500},
      {"second trailer", 3, 3, 175, false, 550, 2.2f * 550},
      {"second trailer on an early level", 2, 2, 0, false, 650, 650},
  };
  for (const Case& c : cases) {
    engine::World w;
    Upgrades* u = engine::GameObject::Create("U")->AddComponent<Upgrades>();
    u->torqueCurve = up->torqueCurve;
    u->torque2Curve = up->torque2Curve;
    if (c.catalogue > 0) {
      game::LevelsManager::shared.loadFromLevel = true;
      engine::GameObject::Create("L")->AddComponent<game::LevelsManager>()->levels.resize(
          static_cast<std::size_t>(c.catalogue));
    }
    Upgrades::SetLevel(c.level);
    Upgrades::SetEngineLevel(c.engineLevel);
    GameManager::shared.openWorldChallengeLocal = c.openWorld;
    // The return value is dropped; the call matters for the trailer flag it leaves in
    // Upgrades::shared.
    Upgrades::IsNextGameStage();  // as the run does when it sets itself up
    EXPECT_FLOAT_EQ(Upgrades::MinTorque(), c.minTorque) << c.name;
    EXPECT_NEAR(u->Torque(), c.torque, 1e-2) << c.name;
  }
}

// The value is level / 100, held at 1 from level 100 on.
TEST_F(UpgradesTest, StiffnessGrowsWithTheEngineUpToOne) {
  for (auto [level, stiff] : std::vector<std::pair<int, float>>{{0, 0}, {50, 0.5f}, {100, 1}, {300, 1}}) {
    Upgrades::SetEngineLevel(level);
    EXPECT_FLOAT_EQ(Upgrades::Stiffnes(), stiff) << level;
  }
}

TEST_F(UpgradesTest, CoinRateInEveryBranch) {
  struct Case {
    const char* name;
    int catalogue;
    int level;
    int coinLevel;
    bool openWorld;
    float rate;
  };
  // The rate is 2 + 100 * min(level / 200, 1), so level 100 gives 52. The open world adds up to 30
  // between 200 and 350: 275 is halfway and gives 117. On the second pass level 175 gives 89.5,
  // multiplied by 2 - 0.2 * order but by no less than 1, where order is the level minus the
  // catalogue size.
  const std::vector<Case> cases{
      {"no upgrade", 0, 0, 0, false, 2},
      {"half way", 0, 0, 100, false, 52},
      {"capped", 0, 0, 300, false, 102},
      {"open world at 200", 0, 0, 200, true, 102},
      {"open world at 275", 0, 0, 275, true, 117},
      {"open world at 350", 0, 0, 350, true, 132},
      {"second pass, order 0", 10, 10, 175, false, 89.5f * 2},
      {"second pass, order 1", 10, 11, 175, false, 89.5f * 1.8f},
      {"second pass, order 5", 10, 15, 175, false, 89.5f},
      {"second pass, order 9", 10, 19, 175, false, 89.5f},
  };
  for (const Case& c : cases) {
    engine::World w;
    engine::GameObject::Create("U")->AddComponent<Upgrades>();
    if (c.catalogue > 0) {
      game::LevelsManager::shared.loadFromLevel = true;
      engine::GameObject::Create("L")->AddComponent<game::LevelsManager>()->levels.resize(
          static_cast<std::size_t>(c.catalogue));
    }
    Upgrades::SetLevel(c.level);
    Upgrades::SetCoinsMultiplierLevel(c.coinLevel);
    GameManager::shared.openWorldChallengeLocal = c.openWorld;
    Upgrades::IsNextGameStage();
    EXPECT_NEAR(Upgrades::MoreCoins(), c.rate, 1e-3) << c.name;
    // A new world starts this at 1, so the first check sees the plain rate and the second the same
    // rate scaled as a whole.
    Upgrades::shared.DistanceCoinMultiplier = 1.5f;
    EXPECT_NEAR(Upgrades::MoreCoins(), c.rate * 1.5f, 1e-3) << c.name;
  }
}

TEST_F(UpgradesTest, NormalizedCoinLevelAndRounding) {
  // Normalizing divides by 300, not by the 200 at which the first-stage coin rate stops growing.
  for (auto [level, n] : std::vector<std::pair<int, float>>{{0, 0}, {150, 0.5f}, {300, 1}, {350, 1}}) {
    Upgrades::SetCoinsMultiplierLevel(level);
    EXPECT_FLOAT_EQ(Upgrades::MoreCoinsNormalized(), n);
  }
  EXPECT_EQ(Upgrades::RoundTo50(149.9f), 100);
  EXPECT_EQ(Upgrades::RoundTo50(150), 150);
  // Rounding goes down and not toward zero, so -1 becomes -50.
  EXPECT_EQ(Upgrades::RoundTo50(-1), -50);
  EXPECT_EQ(Upgrades::RoundTo(37, 10), 30);
  // The step may be a fraction; a value already on a step is kept.
  EXPECT_EQ(Upgrades::RoundTo(2.5f, 0.5f), 2.5f);
}

TEST_F(UpgradesTest, RunValuesAreResetByANewWorld) {
  Upgrades::shared.LevelCoins = 12;
  Upgrades::shared.DistanceCoinMultiplier = 3;
  Upgrades::shared.calculateTorque = 900;
  Upgrades::shared.isTrailer2Added = true;
  // Constructing a world is what resets the shared run values, and the table tests rely on this
  // for each row.
  engine::World fresh;
  EXPECT_EQ(Upgrades::shared.LevelCoins, 0);
  // This one goes back to 1 because it is a factor: 0 would wipe out the coin rate.
  EXPECT_EQ(Upgrades::shared.DistanceCoinMultiplier, 1);
  EXPECT_EQ(Upgrades::shared.calculateTorque, 0);
  EXPECT_FALSE(Upgrades::shared.isTrailer2Added);
}

}  // namespace
