/*
 * Checks the refill offer: its slide and countdown, how a popup or video pauses the run, and what
 * a watched, failed or late video does. The scene tests create a fresh world, call LoadGame, get
 * the panel from Offer() and step the world at 60 frames a second. Video outcomes are raised
 * directly through PM's events, so no real video is involved. The panel's video and blockTimer
 * flags steer how it reacts, while GameManager::shared.GameRefill shows whether the run is paused.
 * The last test checks the fuel arithmetic alone, without a world.
 */
#include "game/ui/refill_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/ads/pm.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/game_over_panel.h"
#include "game/ui/popup.h"
#include "tests/game/kit/kit_test_support.h"

using namespace game;
using nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60;
// Must match the container's anchoredPosition in the scene JSON below.
constexpr float kRestX = 600;  // the box's resting place in the scene

void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Step(kFrame);
}
// Adding 0.5 rounds to the nearest frame, since a plain cast would drop a whole frame when a
// product falls just short: 0.3 s gives 18.5, cut to 18 frames.
void Seconds(engine::World& w, double s) { Frames(w, static_cast<int>(s * 60 + 0.5)); }

// The managers and a UI root holding the refill offer and the no-video popup.
void LoadGame(engine::World& w) {
  // Consent and saved progress are set before the scene loads, so the components start with them
  // in place. Level 5 comes back as the "level_id" that the outcomes test expects in the analytics
  // event.
  engine::Analytics::SetConsent(true);
  kittest::StoreConsent(w, true);
  w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(TutorialSteps::End));
  w.prefs().SetInt(Upgrades::kPrefsLevel, 5);
  json managers = {{"name", "Managers"},
                   {"components", json::array({{{"type", "Upgrades"}},
                                               {{"type", "LevelsManager"},
                                                {"testLevel", false},
                                                {"levels", json::array({{{"name", "A"}, {"order", 1}}})}},
                                               {{"type", "GameManager"}},
                                               {{"type", "PM"}}})}};
  // The offer starts inactive and its container rests at x 600. The button reaches the panel by
  // object path and action name, so renaming an object here breaks the click as well as the
  // lookups in the tests.
  json refill = json::parse(R"({"name": "refill panel", "active": false, "rect": {},
    "components": [{"type": "RefillPanel", "container": "UI/refill panel/container",
                    "timer": "UI/refill panel/container/timer"}],
    "children": [{"name": "container", "rect": {"anchoredPosition": [600, 0], "sizeDelta": [300, 200]},
      "children": [
        {"name": "timer", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "refill button", "rect": {"sizeDelta": [200, 80]}, "components": [{"type": "Image"},
          {"type": "Button", "onClick": [{"target": "UI/refill panel", "action": "RefillPanel.RefillButton"}]}]}]}]})");
  json popup = json::parse(R"({"name": "no video popup", "active": false, "rect": {},
    "components": [{"type": "Popup", "container": "UI/no video popup/box",
                    "background": "UI/no video popup/background"}],
    "children": [{"name": "background", "rect": {}, "components": [{"type": "Image"}]},
                 {"name": "box", "rect": {}}]})");
  json ui = {
      {"name", "UI"},
      {"rect", json::object()},
      {"components",
       {{{"type", "Canvas"}},
        {{"type", "PanelManager"}},
        {{"type", "UI"}, {"refillPanel", "UI/refill panel"}, {"noVideoAddPopup", "UI/no video popup"}}}},
      {"children", {refill, popup}}};
  engine::SceneManager::RegisterScene("Game", {{"objects", json::array({managers, ui})}});
  // The level list above names A, so a scene of that name is registered beside the main one.
  engine::SceneManager::RegisterScene("A", {{"objects", json::array({{{"name", "A root"}}})}});
  engine::SceneManager::LoadScene("Game");
  Frames(w, 2);
  // Marks the run as started after two frames of setup; tests below expect RunLive to hold once
  // nothing pauses it.
  GameManager::SetFlag(GameManager::shared.GameStared, true);
}

RefillPanel& Offer() {
  RefillPanel* r = RefillPanel::OfUI();
  EXPECT_NE(r, nullptr);
  return *r;
}

float ContainerX(engine::World& w) {
  return w.FindByPath("UI/refill panel/container")->transform().localPosition().x;
}

// Searches from the newest event backwards, so an earlier event of the same name cannot be taken
// for the latest one. Gives null when none was sent.
const engine::AnalyticsEvent* LastEvent(engine::World& w, const std::string& name) {
  const auto& sent = w.Get<engine::Analytics>().sent();
  for (auto it = sent.rbegin(); it != sent.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

// A missing key and a value that is not text give different markers, so a failed comparison tells
// which of the two happened.
std::string Param(const engine::AnalyticsEvent& e, const std::string& key) {
  for (auto& [k, v] : e.parameters)
    if (k == key) return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<not text>";
  return "<missing>";
}

TEST(RefillPanel, CountsDownFromSevenAndSlidesAway) {
  engine::World w;
  LoadGame(w);
  // The end of an earlier run hid the offer before it ever showed: the resting place is kept.
  Offer().Hide();
  // Outlasts the slide, so the hide has finished before the offer is shown for the first time.
  Seconds(w, 0.3);
  RefillPanel& offer = Offer();
  offer.Show();
  EXPECT_TRUE(w.FindByPath("UI/refill panel")->activeSelf());
  EXPECT_FLOAT_EQ(ContainerX(w), kRestX + RefillPanel::kSlide) << "starts off to the side";
  EXPECT_EQ(offer.timer->text(), "7");
  Seconds(w, 0.3);
  EXPECT_NEAR(ContainerX(w), kRestX, 0.01) << "slid in to its resting place";

  // Seeded with the text already on screen, so the loop appends just the changes, and a skipped or
  // repeated second would show up in the list.
  std::vector<std::string> shown{"7"};
  int frames = 0;
  // The cap of 600 frames, or 10 s, ends the loop if the offer never goes away. The text is also
  // read after the step that clears showed, so a "0" appearing on that last frame still counts.
  while (offer.showed && frames < 10 * 60) {
    w.Step(kFrame);
    ++frames;
    if (offer.timer->text() != shown.back()) shown.push_back(offer.timer->text());
    EXPECT_FALSE(GameManager::shared.GameRefill) << "the run goes on while counting";
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1", "0"}));
  // The 18 frames are the 0.3 s of sliding in before the loop: the countdown runs from Show, not
  // from the end of the slide.
  EXPECT_NEAR((frames + 18) * kFrame, 7.0, 0.05) << "gone about 7 s after showing";
  Seconds(w, 0.3);
  EXPECT_FALSE(w.FindByPath("UI/refill panel")->activeSelf());
  EXPECT_NEAR(ContainerX(w), kRestX + RefillPanel::kSlide, 0.01);

  // A second showing slides in to the same place.
  offer.Show();
  Seconds(w, 0.3);
  EXPECT_NEAR(ContainerX(w), kRestX, 0.01);
}

// Here the open popup holds the countdown, not blockTimer, which stays false because no video
// started. Closing the popup is enough to resume both the countdown and the run.
TEST(RefillPanel, NoVideoPopupStopsTheCountdownAndPausesTheRunUntilItCloses) {
  engine::World w;
  LoadGame(w);
  RefillPanel& offer = Offer();
  offer.Show();
  Seconds(w, 1);
  ASSERT_TRUE(w.Get<engine::EventSystem>().ClickPath("UI/refill panel/container/refill button"));
  EXPECT_TRUE(offer.video);
  EXPECT_FALSE(offer.blockTimer) << "no video started";
  EXPECT_TRUE(Popup::shared.isShowed);
  // Kept for comparison: three seconds with the popup open must not change it, and one second
  // after closing must take about one off.
  const float left = offer.time;
  Seconds(w, 3);
  EXPECT_FLOAT_EQ(offer.time, left) << "stopped while the popup is open";
  EXPECT_TRUE(GameManager::shared.GameRefill);
  EXPECT_FALSE(GameManager::RunLive());

  w.FindByPath("UI/no video popup")->GetComponent<Popup>()->Close();
  Seconds(w, 1);
  // The tolerance is slightly more than one frame of 1/60 s.
  EXPECT_NEAR(offer.time, left - 1, 0.02);
  EXPECT_FALSE(GameManager::shared.GameRefill);
  EXPECT_TRUE(GameManager::RunLive());
}

// A refill needs two things together: the offer itself asked for a video, and the outcome is for
// the REFILL placement. The rows break one condition at a time, and the game over row changes just
// the name of the reported event.
TEST(RefillPanel, OutcomesRefillOnlyForTheOffersOwnRequest) {
  struct Case {
    const char* name;
    bool pressed;
    VIDEO type;
    bool gameOverShown;
    bool refills;
    // Null in the rows that do not refill, so it is read inside the refills branch alone.
    const char* event;
  };
  for (Case c : {Case{"watched", true, VIDEO::REFILL, false, true, "a_refill_game"},
                 Case{"under the game over panel", true, VIDEO::REFILL, true, true, "a_refill_game_over"},
                 Case{"not asked from here", false, VIDEO::REFILL, false, false, nullptr},
                 Case{"other placement", true, VIDEO::FUEL, false, false, nullptr}}) {
    int refillEvents = 0;
    engine::World w;
    LoadGame(w);
    RefillPanel::EventRefill.Add([&] { ++refillEvents; });
    const float fuelMax = Upgrades::Ins()->FuelMax();
    Upgrades::SetCurrentFuel(3);  // not empty: the refill still adds its share
    RefillPanel& offer = Offer();
    offer.Show();
    Seconds(w, 1);
    if (c.pressed) {
      offer.video = true;  // as the button does when a video starts
      offer.blockTimer = true;
    }
    // The pause flag is checked after a frame, so the panel has had a chance to act on the flags
    // set above.
    Frames(w, 1);
    EXPECT_EQ(GameManager::shared.GameRefill, c.pressed) << c.name << ": paused while the video is up";
    // Set before the outcome is raised, because it decides which event name is reported.
    GameOverPanel::shared.isShowedGameOver = c.gameOverShown;
    PM::VideoWatched.Invoke(c.type);

    // The refill adds 0.8 of the maximum to the 3 already there, and otherwise the fuel stays at
    // 3.
    EXPECT_FLOAT_EQ(Upgrades::CurrentFuel(), c.refills ? 3 + 0.8f * fuelMax : 3) << c.name;
    EXPECT_EQ(refillEvents, c.refills ? 1 : 0) << c.name;
    // A refusal leaves the offer on screen, while a refill closes it at once.
    EXPECT_EQ(offer.showed, !c.refills) << c.name;
    if (c.refills) {
      EXPECT_FALSE(GameManager::shared.GameRefill) << c.name;
      EXPECT_TRUE(GameManager::RunLive()) << c.name << ": the run goes on";
      EXPECT_FALSE(offer.video);
      EXPECT_EQ(offer.placement, c.event);
      const engine::AnalyticsEvent* e = LastEvent(w, c.event);
      ASSERT_NE(e, nullptr) << c.name;
      EXPECT_EQ(Param(*e, "level_id"), "5");
      EXPECT_EQ(Param(*e, "attempt"), "0");
    }
  }
}

// Blocking begins after one second, so 6 of the 7 seconds remain however long the video runs. A
// REFILL failure lifts the block and the pause but leaves the video flag set.
TEST(RefillPanel, FailedVideoResumesTheCountdown) {
  engine::World w;
  LoadGame(w);
  RefillPanel& offer = Offer();
  offer.Show();
  Seconds(w, 1);
  offer.video = true;
  offer.blockTimer = true;
  Seconds(w, 2);
  const float left = offer.time;
  EXPECT_NEAR(left, 6, 0.05);
  PM::VideoFail.Invoke(VIDEO::FUEL);
  Seconds(w, 1);
  EXPECT_FLOAT_EQ(offer.time, left) << "another placement's failure changes nothing";
  PM::VideoFail.Invoke(VIDEO::REFILL);
  Seconds(w, 1);
  EXPECT_NEAR(offer.time, left - 1, 0.05);
  EXPECT_FALSE(GameManager::shared.GameRefill);
  EXPECT_TRUE(offer.video) << "the player may press again while time is left";
}

// Winning and losing must clean up alike. The flags are checked straight after GameOver with no
// frame between, while the object goes inactive only after the slide out.
TEST(RefillPanel, EndOfTheRunHidesTheOfferAndClearsThePause) {
  for (bool win : {false, true}) {
    engine::World w;
    LoadGame(w);
    RefillPanel& offer = Offer();
    offer.Show();
    Seconds(w, 1);
    offer.video = true;
    offer.blockTimer = true;
    Frames(w, 1);
    ASSERT_TRUE(GameManager::shared.GameRefill);
    GameManager::Ins()->GameOver(win);
    EXPECT_FALSE(offer.showed) << win;
    EXPECT_FALSE(offer.blockTimer);
    EXPECT_FALSE(offer.video);
    EXPECT_FALSE(GameManager::shared.GameRefill);
    Seconds(w, 0.3);
    EXPECT_FALSE(w.FindByPath("UI/refill panel")->activeSelf());
    // A late outcome of the interrupted video is ignored.
    const float fuel = Upgrades::CurrentFuel();
    PM::VideoWatched.Invoke(VIDEO::REFILL);
    EXPECT_FLOAT_EQ(Upgrades::CurrentFuel(), fuel);
  }
}

}  // namespace

// The share added is 0.8 of the maximum, on top of the current fuel but never on less than zero.
// With a maximum of 10, a current value of 2 gives 10, while both 0 and -35.9 give 8; with 50, a
// value of 5 gives 45.
TEST(RefillPanel, RefillStartsFromAnEmptyTankNotFromTheDebtOfHoldingOnEmpty) {
  struct Case {
    float current, fuelMax, expected;
  };
  for (Case c : {Case{2, 10, 10}, Case{0, 10, 8}, Case{-35.9f, 10, 8}, Case{5, 50, 45}}) {
    EXPECT_FLOAT_EQ(RefillPanel::RefilledFuel(c.current, c.fuelMax), c.expected) << c.current;
  }
}
