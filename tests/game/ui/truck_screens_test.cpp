// The truck list, its cards and the start screen's truck widget, on the shipped main scene.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/platform/wall_clock.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_math.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/trucks_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/levels_manager.h"
#include "game/ui/back_control.h"
#include "game/ui/new_car_ui.h"
#include "game/ui/panel_manager.h"
#include "game/ui/truck_ui.h"
#include "tests/support/game_scene.h"

using namespace game;
using testsupport::Frames;

namespace {

// One button serves as the countdown display and as the way into the truck list, so the tests both
// read it and press it.
constexpr const char* kWidget = "UI/game panel/ChangeCarButton";

// Each factor is mapped onto a bar scale from 0.5 to 1.5 and held at those ends. Fuel runs from 1
// to 1.4, so 1.2 gives 0.5 + 0.2 / 0.4 = 1.0, while 3 stays at 1.5. The engine bar is full at 4/3,
// or already at 1.2778 in the open world.
TEST(TruckUIBars, ScalesFollowTheFactors) {
  struct Row {
    // The first three are the factors given to the truck; e, f and c below are the bar scales
    // expected for them, in the same order.
    float engine, fuel, coins;
    bool openWorld;
    float e, f, c;
  };
  const Row rows[] = {{1.0f, 1.2f, 1.0f, false, 0.5f, 1.0f, 0.5f},
                      {4.0f / 3, 1.4f, 1.4f, false, 1.5f, 1.5f, 1.5f},
                      {1.2778f, 1, 1, true, 1.5f, 0.5f, 0.5f},
                      {0.5f, 3, 1.2f, false, 0.5f, 1.5f, 1.0f}};
  for (const Row& r : rows) {
    const TruckUI::BarScales s = TruckUI::Scales(TruckParam(r.engine, r.fuel, r.coins), r.openWorld);
    EXPECT_NEAR(s.engine, r.e, 1e-3f) << r.engine;
    EXPECT_NEAR(s.fuel, r.f, 1e-3f) << r.fuel;
    EXPECT_NEAR(s.moreCoins, r.c, 1e-3f) << r.coins;
  }
}

// Loading is left to each test, because some have to store unlocks or a chosen truck before the
// scene starts and reads them.
struct TruckScreens : ::testing::Test {
  testsupport::ShippedGame g;
  void SetUp() override {
    // Freezes the wall clock at midnight, so a countdown loses no time while frames are stepped
    // and its text can be compared exactly. Time moves when a test calls Advance.
    engine::WallClock::Pin(std::chrono::sys_days{std::chrono::year{2026} / 12 / 1});
    g.w.prefs().SetInt("TutorialSteps", 4);
  }
  // The pinned clock is static and outlives the fixture, so it has to be released for the tests
  // that follow.
  void TearDown() override { engine::WallClock::Reset(); }
  // Finds a card by its truck id, not by its place in the list, so the challenge truck is
  // Card(1000).
  TruckUI* Card(int id) { return g.Get<TruckUI>("TruckUI:Truck " + std::to_string(id)); }
  NewCarUI* Widget() { return g.Get<NewCarUI>(kWidget); }
  // Accepts null as not shown. It looks at the object's own switch and not at its parents, so it
  // still answers for a widget inside a hidden panel.
  bool Up(engine::Component* c) { return c && c->gameObject().activeSelf(); }
};

TEST_F(TruckScreens, EveryTruckHasACardWithItsOwnIconFromTheAtlas) {
  g.Load();
  ASSERT_TRUE(g.Press(kWidget));
  ASSERT_TRUE(g.Shown("change car panel"));
  // Read from the source tree, so the test compares the truck table with the atlas file itself. If
  // the file can't be read, the parse throws and the test fails.
  std::ifstream in(std::string(TORBAKK_SOURCE_DIR) + "/content/sprites/atlas.json");
  const auto atlas = nlohmann::json::parse(in)["sprites"];
  std::set<std::string> icons;
  for (const TruckParam& p : TrucksManager::Ins()->trucksParam1) {
    SCOPED_TRACE(p.id);
    TruckUI* card = Card(p.id);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(atlas.contains(p.icons)) << p.icons;
    EXPECT_EQ(card->icon->sprite(), p.icons);
    icons.insert(p.icons);
    // The card's own openWorld flag goes into the calculation, because the same engine factor
    // gives a longer bar in the open world.
    const TruckUI::BarScales s = TruckUI::Scales(p, card->openWorld);
    EXPECT_FLOAT_EQ(card->bars[0]->transform().localScale().x, s.engine);
    EXPECT_FLOAT_EQ(card->bars[2]->transform().localScale().x, s.moreCoins);
  }
  // The set drops duplicates, so its size equals the number of trucks just when each icon name is
  // different.
  EXPECT_EQ(icons.size(), TrucksManager::Ins()->trucksParam1.size()) << "no two trucks share a picture";

  // Truck 0 drives, the timed trucks show their time left, the challenge truck its badge.
  EXPECT_TRUE(Card(0)->buttonGO->activeSelf());
  EXPECT_EQ(Card(0)->text->text(), "");
  // With the clock frozen the full waits are still on display: 16 hours for truck 1 and two days
  // for truck 3, whose text gains a leading field for the days.
  EXPECT_TRUE(Card(1)->buttonLock->activeSelf());
  EXPECT_EQ(Card(1)->text->text(), "16:00:00");
  EXPECT_EQ(Card(3)->text->text(), "02:00:00:00");
  // The challenge button takes the place of both the drive and the lock button, so the two others
  // must be off.
  EXPECT_TRUE(Card(1000)->buttonChallenge->activeSelf());
  EXPECT_FALSE(Card(1000)->buttonGO->activeSelf());
  EXPECT_FALSE(Card(1000)->buttonLock->activeSelf());
}

TEST_F(TruckScreens, ATimerThatRunsOutSwitchesTheWidgetAndTheCardAndTheTruckIsChosen) {
  g.Load();
  NewCarUI* w = Widget();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Up(w->time.get()));
  EXPECT_TRUE(Up(w->newCarinText.get()));
  EXPECT_EQ(w->time->text(), "16:00:00");
  EXPECT_EQ(w->icon->sprite(), TrucksManager::Ins()->VehicleIcon(1));
  // The countdown follows the clock second by second.
  engine::WallClock::Advance(90.5);
  Frames(g.w, 1);
  EXPECT_NE(w->time->text(), "16:00:00");
  EXPECT_EQ(w->time->text(), TrucksManager::Ins()->GetTimeToUnlock(1));

  // Twenty hours exceed what is left of the sixteen. The 40 frames afterwards give the unlock time
  // to be noticed and the widget time to swap its countdown for the change-car text.
  engine::WallClock::Advance(20 * 3600.0);
  Frames(g.w, 40);
  EXPECT_TRUE(TrucksManager::IsUnlocked(1));
  EXPECT_TRUE(NewCarUI::shared.showChangeCar);
  EXPECT_TRUE(Up(w->changeCarText.get()));
  EXPECT_FALSE(Up(w->time.get()));
  EXPECT_EQ(w->icon->sprite(), TrucksManager::Ins()->VehicleIcon(1)) << "the truck just unlocked";

  ASSERT_TRUE(g.Press(kWidget));
  ASSERT_TRUE(g.Shown("change car panel"));
  // The flag lives in shared state, not in the widget, so it could outlast the screen; opening the
  // list has to clear it.
  EXPECT_FALSE(NewCarUI::shared.showChangeCar) << "cleared once the widget is gone";
  EXPECT_TRUE(Card(1)->buttonGO->activeSelf());
  EXPECT_EQ(Card(0)->goLabel->text(), TruckUI::kDriving) << "the card of the truck in use says so";
  EXPECT_EQ(Card(1)->goLabel->text(), TruckUI::kDrive);
  // One press stores the choice, closes the list and replaces the truck in the running scene,
  // without a reload by the test.
  ASSERT_TRUE(g.Press("TruckUI:Truck 1"));
  EXPECT_EQ(g.w.prefs().GetInt(TrucksManager::kPrefsCurrentVehicle, -1), 1);
  EXPECT_TRUE(g.Shown("game panel"));
  engine::GameObject* truck = LevelsManager::Ins()->currentVehicle();
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->name, "Truck1") << "the running scene drives the new truck at once";

  // Opening the list again shows that the labels follow the new choice: the two texts have changed
  // places.
  ASSERT_TRUE(g.Press(kWidget));
  EXPECT_EQ(Card(1)->goLabel->text(), TruckUI::kDriving);
  EXPECT_EQ(Card(0)->goLabel->text(), TruckUI::kDrive);
  ASSERT_TRUE(g.Press("UI/change car panel/Content/CloseButton"));

  // Back on the start screen the widget counts down to the next truck.
  EXPECT_TRUE(Up(Widget()->time.get()));
  // Truck 1 is unlocked by now, so the widget moves on to the next one still waiting, truck 2.
  EXPECT_EQ(Widget()->icon->sprite(), TrucksManager::Ins()->VehicleIcon(2));
}

TEST_F(TruckScreens, ALockedTimedTruckDoesNothingAndTheChallengeTruckOpensOnlyWithTheMode) {
  g.Load();
  ASSERT_TRUE(g.Press(kWidget));
  // The press is delivered, but a truck whose timer still runs neither closes the list nor changes
  // the choice.
  ASSERT_TRUE(g.Press("TruckUI:Truck 2"));
  EXPECT_TRUE(g.Shown("change car panel"));
  ASSERT_TRUE(g.Press("TruckUI:Truck 1000"));
  EXPECT_TRUE(g.Shown("change car panel")) << "challenge mode still locked";
  // The fallback is 0 as well, so this holds whether truck 0 was stored or nothing was.
  EXPECT_EQ(g.w.prefs().GetInt(TrucksManager::kPrefsCurrentVehicle, 0), 0);

  // Raised while the list is already open, so the level has to be looked up at the moment of the
  // press. The challenge truck then leads to the world choice instead of driving off.
  g.w.prefs().SetInt(Upgrades::kPrefsLevel, 15);
  ASSERT_TRUE(g.Press("TruckUI:Truck 1000"));
  EXPECT_TRUE(g.Shown("choose world panel"));
  EXPECT_FALSE(g.Shown("change car panel"));
}

TEST_F(TruckScreens, AllTimedTrucksUnlockedTheWidgetOffersTheChallengeTruckOrTheList) {
  // Unlock flags and their count are stored together and before the load: trucks 1, 2 and 3 plus
  // truck 0 make the 4 below.
  for (int id : {1, 2, 3}) g.w.prefs().SetInt("PREFS_VEHICLE_UNLOCKED_" + std::to_string(id), 5);
  g.w.prefs().SetInt("Prefs_UnlockedCarsAmount", 4);
  g.Load();
  NewCarUI* w = Widget();
  // The truck after the first ordinary one is truck 1 here: no challenge text.
  EXPECT_TRUE(Up(w->changeCarText.get()));
  EXPECT_FALSE(Up(w->unlockInOpenWorld.get()));
  EXPECT_FALSE(Up(w->time.get()));
}

TEST_F(TruckScreens, AStoredTruckThatDoesNotExistDrivesTruckZeroAndKeepsTheChoice) {
  g.w.prefs().SetInt(TrucksManager::kPrefsCurrentVehicle, 7);
  int errors = 0;
  // Added before the load so that a message from the scene's start is counted too. The text filter
  // leaves out unrelated errors.
  const int token = engine::Log::AddSink([&](engine::Log::Level level, const std::string& m) {
    if (level == engine::Log::Level::Error && m.find("selected id 7") != std::string::npos) ++errors;
  });
  g.Load();
  Frames(g.w, 30);
  // The sink holds a reference to the local counter, so it must be gone before this function
  // returns.
  engine::Log::RemoveSink(token);
  engine::GameObject* truck = LevelsManager::Ins()->currentVehicle();
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->name, "Truck0");
  // Exactly one message after 30 frames means that the fallback is reported once and not on each
  // frame.
  EXPECT_EQ(errors, 1);
  // The stored 7 survives while the manager answers with truck 0, so the fallback does not
  // overwrite the player's choice.
  EXPECT_EQ(g.w.prefs().GetInt(TrucksManager::kPrefsCurrentVehicle, 0), 7);
  EXPECT_EQ(TrucksManager::Ins()->CurrTruckParam()->id, 0);
}

// Every text of the challenge boxes lies on screen at both shapes of screen.
TEST(ChallengeLayout, TimesAndRecordFitOnScreenAt16By9And4By3) {
  for (auto [wpx, hpx] : {std::pair{1920, 1080}, std::pair{1440, 1080}}) {
    SCOPED_TRACE(wpx);
    testsupport::ShippedGame g;
    // The size is set before the load, so the layout starts out with it. 1920 by 1080 is 16:9 and
    // 1440 by 1080 is 4:3.
    g.w.screen().width = wpx;
    g.w.screen().height = hpx;
    g.Load();
    // No run has ended here, so the result panel and its parts are switched on by hand before they
    // are measured.
    g.At("UI/game over panel")->SetActive(true);
    for (const char* p : {"UI/game over panel/panel", "UI/game over panel/panel/challangeModePanel",
                          "UI/game over panel/panel/challangeModePanel/newRecord"})
      g.At(p)->SetActive(true);
    const auto rectOf = [&, w = float(wpx),
                         h = float(hpx)](const std::string& p) {  // clang 14: no captured bindings
      // The cast is dereferenced at once, so each path passed in must name an object with a
      // RectTransform.
      return engine::UIMath::ScreenRect(*dynamic_cast<engine::RectTransform*>(&g.At(p)->transform()), w, h);
    };
    const engine::Rect screen{0, 0, float(wpx), float(hpx)};
    for (const char* p : {"newRecord", "timeToBeatText", "yourTimeText"}) {
      const engine::Rect r = rectOf(std::string("UI/game over panel/panel/challangeModePanel/") + p);
      // A rectangle lies inside another when both its lowest and highest corners do, so two checks
      // cover the whole text box.
      EXPECT_TRUE(screen.Contains(r.min()) && screen.Contains(r.max())) << p;
    }
    // In the headline's place at the top of the result window, above the run's coins.
    const engine::Rect box = rectOf("UI/game over panel/panel/challangeModePanel");
    const engine::Rect window = rectOf("UI/game over panel/panel");
    EXPECT_TRUE(window.Contains(box.min()) && window.Contains(box.max()));
    const engine::Rect record = rectOf("UI/game over panel/panel/challangeModePanel/newRecord");
    const engine::Rect coins = rectOf("UI/game over panel/panel/Coins/collected");
    // Screen y grows upward, so the record line's bottom edge must not be below the top of the
    // count. Half a pixel is allowed for rounding: with the count's top at 500, 499.6 passes and
    // 499.4 fails.
    EXPECT_GE(record.min().y + 0.5f, coins.max().y) << "the record line clears the count";
    // The start screen's headline sits above its time box, also at the box's start scale.
    g.At("UI/game panel/TimeBox")->transform().SetLocalScale({1.3f, 1.3f, 1.3f});
    g.At("UI/game panel/TimeBox")->SetActive(true);
    const engine::Rect headline = rectOf("UI/game panel/ChallengeText");
    const engine::Rect timeBox = rectOf("UI/game panel/TimeBox");
    EXPECT_LE(timeBox.max().y, headline.min().y);
    EXPECT_GE(timeBox.min().y, 0);
  }
}

}  // namespace
