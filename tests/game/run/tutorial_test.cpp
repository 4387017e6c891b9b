/*
 * Checks how the tutorial step kept in the world's prefs decides whether the tutorial runs, and
 * how a trigger zone reacts to bodies entering it. The step is written through
 * Tutorial::SetCurrStep or straight into the prefs, then read back through CurrStep and
 * IsTutorial. Once IsTutorial has answered false, storing another step does not turn it on again,
 * so the order of the calls matters in these tests.
 */
#include "game/run/tutorial.h"

#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "game/run/tutorial_trigger.h"
#include "tests/game/run/run_scenes.h"

using namespace game;

namespace {

// IsTutorial has to be asked before a step is stored: that first false answer is what the later
// call must keep to.
TEST(Tutorial, NoStoredStepLatchesOffForTheProcess) {
  engine::World w;
  EXPECT_FALSE(Tutorial::IsTutorial());
  Tutorial::SetCurrStep(TutorialSteps::FirstDrive);
  EXPECT_EQ(Tutorial::CurrStep(), TutorialSteps::FirstDrive);
  EXPECT_FALSE(Tutorial::IsTutorial()) << "a step stored later does not restart it";
}

TEST(Tutorial, StoredStepRunsUntilItReadsEnd) {
  engine::World w;
  Tutorial::SetCurrStep(TutorialSteps::SecondDrive);
  EXPECT_EQ(w.prefs().GetInt("TutorialSteps", -1), 2);
  EXPECT_TRUE(Tutorial::IsTutorial());
  Tutorial::SetCurrStep(TutorialSteps::End);
  EXPECT_FALSE(Tutorial::IsTutorial());
  // A valid step stored after End still reads as off, just as when no step was stored at first.
  Tutorial::SetCurrStep(TutorialSteps::TwoMountains);
  EXPECT_FALSE(Tutorial::IsTutorial());
}

TEST(Tutorial, BadStoredStepsReadAsEnd) {
  struct Case {
    const char* what;
    void (*store)(engine::Prefs&);
    bool logged;
  };
  // Numbers outside the range of steps are logged. A value of another type reads as End without a
  // log line, even the float 1, whose number would be a step.
  const std::vector<Case> cases{
      {"above the range", [](engine::Prefs& p) { p.SetInt("TutorialSteps", 7); }, true},
      {"negative", [](engine::Prefs& p) { p.SetInt("TutorialSteps", -1); }, true},
      {"a float", [](engine::Prefs& p) { p.SetFloat("TutorialSteps", 1); }, false},
      {"a string", [](engine::Prefs& p) { p.SetString("TutorialSteps", "BuyFuel"); }, false},
  };
  for (const Case& c : cases) {
    engine::World w;
    runtest::LogCapture log;
    c.store(w.prefs());
    EXPECT_EQ(Tutorial::CurrStep(), TutorialSteps::End) << c.what;
    EXPECT_FALSE(Tutorial::IsTutorial()) << c.what;
    EXPECT_EQ(log.Has("is not a step"), c.logged) << c.what;
  }
}

TEST(TutorialTrigger, OnlyTheTruckFiresItAndOnlyOnce) {
  engine::World w;
  engine::GameObject* zone = engine::GameObject::Create("zone");
  engine::Ref<TutorialTrigger> trigger = zone->AddComponent<TutorialTrigger>();
  engine::GameObject* car = engine::GameObject::Create("traffic car");
  car->SetLayer(engine::LayerMask::NameToLayer("Traffic"));
  engine::GameObject* truck = engine::GameObject::Create("truck");
  truck->SetLayer(engine::LayerMask::NameToLayer("Vehicle"));

  trigger->BodyEntered(*car);
  // The step gives a removal time to take effect, so the check would catch a trigger that had
  // wrongly fired for the car.
  w.Step(1.0 / 60);
  ASSERT_TRUE(trigger) << "traffic does not open the tutorial panel";
  trigger->BodyEntered(*truck);
  w.Step(1.0 / 60);
  EXPECT_FALSE(trigger) << "the trigger removes itself after firing";
  EXPECT_TRUE(zone->activeSelf());
}

}  // namespace
