/*
 * Tests for the HUD and start screen and for the widgets around them. Scene tests load "Game" into
 * an engine world, press buttons by object path, step whole frames and then read component and
 * panel state; the other tests build single components in an empty world or call static functions
 * on plain values. Wallet, level, run flags and panel singletons live in statics reached through
 * classes such as Upgrades and GameManager, so each test creates its world before it sets or reads
 * them. Frame counts stand for time at 60 frames per second, and many checks sit a few frames
 * either side of a deadline.
 */
#include "game/ui/game_panel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/sim/object_path.h"
#include "app/sim/sim_runner.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_math.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/add_coin_text.h"
#include "game/ui/canister.h"
#include "game/ui/coins_label.h"
#include "game/ui/level_bar.h"
#include "game/ui/level_dot.h"
#include "game/ui/panel_manager.h"
#include "game/ui/progress_bar.h"
#include "game/ui/progress_level.h"
#include "game/ui/tutorial_panel.h"
#include "game/ui/ui.h"
#include "game/ui/update_progress.h"
#include "tests/support/recorder.h"

using namespace game;
using nlohmann::json;
using testsupport::Frames;

namespace {

constexpr const char* kGP = "UI/game panel";
constexpr const char* kConsent = "Kordex/KitOverlay/Consent";

// The shipped main scene, run until the start screen is up.
struct GameScene {
  // Holds the "panel" trace events in the order they were emitted, so front() is the first panel
  // change since this fixture was built.
  std::vector<json> panels;
  engine::World w;
  // Identifies the trace callback for removal. The callback captures this, so a fixture must stay
  // where it was built: a copy or move would leave the callback writing to the old object.
  int token = 0;

  GameScene() {
    // These tests play levels; a first launch would start the tutorial.
    w.prefs().SetInt(game::Tutorial::kPrefsTutorialSteps, static_cast<int>(game::TutorialSteps::End));
    token = engine::Trace::sink.Add([this](const std::string& kind, const json& f) {
      if (kind == "panel") panels.push_back(f);
    });
  }
  // A destructor body runs before the members are destroyed, so the callback is already gone when
  // the world tears down, and nothing emitted then can reach the panels vector.
  ~GameScene() { engine::Trace::sink.Remove(token); }
  // May be called again on the same fixture. The world and its prefs carry over while the scene is
  // loaded anew, which is how a test reaches the second start screen.
  void Load() {
    engine::SceneManager::LoadScene("Game");
    Frames(w, 10);
    // The services kit asks for consent on a first session, over the whole screen.
    if (Active(kConsent)) {
      EXPECT_TRUE(Click(std::string(kConsent) + "/Box/Accept"));
      Frames(w, 1);
    }
  }
  engine::GameObject* At(const std::string& path) { return app::ResolveObjectPath(w, path); }
  // False both for an inactive object and for a path that resolves to nothing. A test that has to
  // tell a removed object from a hidden one compares At() with nullptr instead.
  bool Active(const std::string& path) {
    engine::GameObject* g = At(path);
    return g && g->activeInHierarchy();
  }
  Panel* P(const std::string& key) { return PanelManager::Ins()->GetPanel(key); }
  // Passes on the result of ClickPath. Tests that depend on the press landing assert it; a press
  // meant to hit a control that is already hidden ignores it.
  bool Click(const std::string& path) { return engine::EventSystem::current().ClickPath(path); }
};

TEST(GameScene, StartScreenShowsAndTheFirstPressAnywhereStartsTheRun) {
  GameScene s;
  s.Load();
  ASSERT_NE(GamePanel::Instance(), nullptr);
  EXPECT_TRUE(GamePanel::Instance()->isShowed);
  ASSERT_FALSE(s.panels.empty());
  // Looks at the first event and not the last, so another panel shown before the game panel would
  // fail here even if the screen ended up right.
  EXPECT_EQ(s.panels.front(), json({{"name", "game panel"}, {"shown", true}}));
  EXPECT_EQ(GamePanel::Instance()->levelTxt->text(), "LEVEL 1");
  EXPECT_FALSE(s.Active(std::string(kGP) + "/UpgradeButtonsParent")) << "first launch: no shop";
  EXPECT_FALSE(s.Active(std::string(kGP) + "/RestartButton"));
  EXPECT_FALSE(s.Active(std::string(kGP) + "/ProgressBar"));
  EXPECT_FALSE(GameManager::shared.GameStared);

  ASSERT_TRUE(s.Click(std::string(kGP) + "/StartControl"));
  EXPECT_TRUE(GameManager::shared.GameStared);
  // The start press stores this pref. It is what makes the shop appear after the second Load() at
  // the end of this test.
  EXPECT_EQ(s.w.prefs().GetInt(GamePanel::kPrefsNoFirst, 0), GamePanel::kStoredSet);
  EXPECT_FALSE(s.Active(std::string(kGP) + "/StartControl")) << "one start per scene";
  Frames(s.w, 15);
  EXPECT_TRUE(s.Active(std::string(kGP) + "/RestartButton"));
  EXPECT_TRUE(s.Active(std::string(kGP) + "/ProgressBar"));
  // Both level numbers show during the run; only the end dot's fill waits for the finish.
  for (const auto& [name, number] : {std::pair{"StartDot/Number", "1"}, std::pair{"EndNumber", "2"}}) {
    engine::GameObject* g = s.At(std::string(kGP) + "/ProgressBar/" + name);
    ASSERT_NE(g, nullptr) << name;
    EXPECT_TRUE(g->activeInHierarchy()) << name;
    EXPECT_EQ(g->GetComponent<engine::Text>()->text(), number) << name;
  }
  EXPECT_FALSE(s.Active(std::string(kGP) + "/ProgressBar/EndDot"));
  EXPECT_FALSE(s.Active(std::string(kGP) + "/SettingsButton"));
  // Compared with nullptr and not checked through Active(), because the strips must be removed
  // from the scene after their shrink and not merely switched off.
  EXPECT_EQ(s.At(std::string(kGP) + "/LevelsProgress"), nullptr) << "the strips go once shrunk";

  // The next start screen has the shop.
  s.Load();
  EXPECT_TRUE(s.Active(std::string(kGP) + "/UpgradeButtonsParent"));
}

TEST(GameScene, SettingsOpenAtOnceWithoutStartingTheRun) {
  GameScene s;
  s.Load();
  ASSERT_TRUE(s.Click(std::string(kGP) + "/SettingsButton"));
  // No Frames() call stands between the click and these checks, so both panels have to change
  // state inside the click itself.
  EXPECT_TRUE(s.P("settings panel")->isShowed) << "settings open at once, in the same frame";
  EXPECT_FALSE(s.P("game panel")->isShowed);
  // A press anywhere else starts the run, so the settings button must take its press without
  // letting it count as a start.
  EXPECT_FALSE(GameManager::shared.GameStared);
}

TEST(GameScene, AKeyOrGamepadPressStartsTheRun) {
  GameScene s;
  s.Load();
  UI::Ins()->ShowNoVideoAddPopup();
  s.w.input().SetSourceHeld(7, true);
  Frames(s.w, 1);
  EXPECT_FALSE(GameManager::shared.GameStared) << "the open popup takes the key";
  // The source is released for one frame so that the second hold is a new press and not the tail
  // of the one the popup took.
  s.w.input().SetSourceHeld(7, false);
  Frames(s.w, 1);
  ASSERT_TRUE(s.Click("UI/no video popup/container/close"));
  s.w.input().SetSourceHeld(7, true);
  Frames(s.w, 1);
  EXPECT_TRUE(GameManager::shared.GameStared);
}

// The limit itself does not count as above. Exactly 100 run coins reloads the scene and banks them
// at once, while 100.5 marks a loss and leads to the game over panel. Each amount gets its own
// fixture, so the first case's reload cannot affect the second.
TEST(GameScene, RestartButtonCollectsAboveAHundredRunCoins) {
  for (float coins : {100.0f, 100.5f}) {
    GameScene s;
    s.Load();
    s.Click(std::string(kGP) + "/StartControl");
    Frames(s.w, 20);
    // A wallet that starts at 10 shows which path ran: 10 + 100 = 110 after the reload, still 10
    // when the game over panel opens.
    Upgrades::SetCoins(10);
    Upgrades::shared.LevelCoins = coins;
    ASSERT_TRUE(s.Click(std::string(kGP) + "/RestartButton")) << coins;
    EXPECT_TRUE(GamePanel::shared.restartButtonUsed);
    if (coins <= GamePanel::kRestartCollectCoins) {
      EXPECT_FALSE(GameManager::shared.GameLose);
      Frames(s.w, 2);
      EXPECT_FLOAT_EQ(Upgrades::Coins(), 110) << "banked by the reload";
      EXPECT_FALSE(GamePanel::shared.restartButtonUsed) << "the reloaded panel starts afresh";
    } else {
      EXPECT_TRUE(GameManager::shared.GameLose);
      EXPECT_FALSE(s.P("game panel")->isShowed);
      // The panel is due one second, or 60 frames, after the loss. After 54 frames it must still
      // be hidden, and after 54 + 8 = 62 it must be up.
      Frames(s.w, 54);
      EXPECT_FALSE(s.P("game over panel")->isShowed);
      Frames(s.w, 8);
      EXPECT_TRUE(s.P("game over panel")->isShowed);
      // On this path the run coins are not in the wallet yet when the panel appears.
      EXPECT_FLOAT_EQ(Upgrades::Coins(), 10);
    }
  }
}

TEST(GameScene, TheHudStaysThroughTheRunsEndUntilTheGameOverPanelTakesOver) {
  struct Case {
    bool win;
    int framesToPanel;  // 5 s after a win, 1 s after a loss
  };
  for (const Case c : {Case{true, 300}, Case{false, 60}}) {
    GameScene s;
    s.Load();
    ASSERT_TRUE(s.Click(std::string(kGP) + "/StartControl"));
    Frames(s.w, 20);
    Upgrades::shared.LevelCoins = 500;  // a restart press would lead to the game over panel
    GameManager::Ins()->GameOver(c.win);
    Frames(s.w, 30);
    EXPECT_TRUE(s.P("game panel")->isShowed) << c.win;
    EXPECT_TRUE(s.Active(std::string(kGP) + "/ProgressBar")) << c.win;
    EXPECT_FALSE(s.Active(std::string(kGP) + "/RestartButton")) << "the run is over: no restart control";
    // The button is inactive by now, so the click result is ignored; what matters is that the
    // press changes nothing.
    s.Click(std::string(kGP) + "/RestartButton");
    // The win case carries the weight here: a press that still worked would take the 500 coin path
    // and set GameLose. After a loss the flag is already true.
    EXPECT_EQ(GameManager::shared.GameLose, !c.win) << "a late press marks no loss";
    // Together with the 30 frames above this stops two frames before the deadline: 298 of 300
    // after a win, 58 of 60 after a loss. The four frames that follow end two past it, at 302 or
    // 62.
    Frames(s.w, c.framesToPanel - 32);
    EXPECT_TRUE(s.Active(kGP)) << c.win;
    EXPECT_FALSE(s.P("game over panel")->isShowed) << c.win;
    Frames(s.w, 4);
    // Handed over in one frame: never both, never neither.
    EXPECT_TRUE(s.P("game over panel")->isShowed) << c.win;
    EXPECT_FALSE(s.P("game panel")->isShowed) << c.win;
    EXPECT_FALSE(s.Active(kGP)) << c.win;
  }
}

TEST(GameScene, TheFirstFrameShowsTheStartScreenWithOnlyTheCurrentWorldsStrip) {
  // The last level of the first world, then the change to the next world's first level.
  struct Case {
    int level;
    const char* strip;
    const char* startWorld;
    const char* number;  // on the second dot
  };
  // One fixture serves both cases, so the second load is a change of world within a running
  // session and could reveal a strip left over from the first.
  GameScene s;
  for (const Case c :
       {Case{5, "ProgressLevel 0-5", "COUNTRY SIDE", "2"}, Case{6, "ProgressLevel 6-10", "CITY", "8"}}) {
    // The level has to be set before the scene loads, because the strip is chosen while the start
    // screen comes up.
    Upgrades::SetLevel(c.level);
    engine::SceneManager::LoadScene("Game");
    // Load() is not used here. Its ten frames would step past the very first one, where a wrong
    // strip would flash. The consent notice can stay up since nothing is clicked.
    Frames(s.w, 1);
    ASSERT_NE(GamePanel::Instance(), nullptr);
    EXPECT_TRUE(GamePanel::Instance()->isShowed) << c.level;
    EXPECT_TRUE(s.Active(kGP)) << c.level;
    std::vector<ProgressLevel*> strips;
    for (ProgressLevel* p : engine::FindObjectsOfType<ProgressLevel>())
      if (p->gameObject().activeInHierarchy()) strips.push_back(p);
    ASSERT_EQ(strips.size(), 1u) << "another world's strip would flash its pictures: " << c.level;
    const std::string strip = std::string(kGP) + "/LevelsProgress/" + c.strip;
    EXPECT_EQ(strips[0]->gameObject().Path(), strip);
    // The pictures carry their worlds' names and the dots their level numbers.
    EXPECT_EQ(s.At(strip + "/StartCity/Name")->GetComponent<engine::Text>()->text(), c.startWorld);
    EXPECT_FALSE(s.At(strip + "/EndCity/Name")->GetComponent<engine::Text>()->text().empty());
    ASSERT_GT(strips[0]->dots.size(), 1u);
    // Stored levels count from 0 and labels from 1. The second dot of strip 0-5 is level 1 and
    // reads "2"; the second dot of strip 6-10 is level 7 and reads "8".
    EXPECT_EQ(strips[0]->dots[1]->number->text(), c.number);
  }
}

TEST(GameScene, TutorialFuelStepFallsBackWithoutCoinsForFuel) {
  struct Case {
    float coins;
    TutorialSteps step;
    bool shop, dimmer;
  };
  for (const Case& c :
       {Case{0, TutorialSteps::FirstDrive, false, false}, Case{1e6f, TutorialSteps::BuyFuel, true, true}}) {
    GameScene s;
    // Replaces the End step written by the fixture's constructor. It must happen before Load(),
    // since the fallback to FirstDrive is decided as the scene comes up.
    s.w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(TutorialSteps::BuyFuel));
    // Without this pref the start screen counts as a first launch and hides the shop, so the zero
    // coin case would pass for the wrong reason.
    s.w.prefs().SetInt(GamePanel::kPrefsNoFirst, 5);
    Upgrades::SetCoins(c.coins);
    s.Load();
    EXPECT_EQ(Tutorial::CurrStep(), c.step) << c.coins;
    EXPECT_EQ(s.Active(std::string(kGP) + "/UpgradeButtonsParent"), c.shop) << c.coins;
    EXPECT_EQ(s.Active(std::string(kGP) + "/Dimmer"), c.dimmer) << c.coins;
    if (c.dimmer) {
      // It darkens the world behind the shop, it does not black it out.
      Frames(s.w, 30);
      const float alpha = s.At(std::string(kGP) + "/Dimmer")->GetComponent<engine::Image>()->color().a;
      EXPECT_GT(alpha, 0.3f);
      EXPECT_LT(alpha, 0.9f);
    }
    // The level text and the strips stay hidden in both tutorial cases, with or without the shop.
    EXPECT_FALSE(s.Active(std::string(kGP) + "/LevelText"));
    EXPECT_FALSE(s.Active(std::string(kGP) + "/LevelsProgress"));
  }
}

TEST(GameScene, OnlyTheStripOfTheCurrentWorldSurvivesWithItsDotsColoured) {
  struct Case {
    int level;
    const char* strip;  // null: no strip covers it
    std::vector<const char*> marks;
  };
  // Green marks levels already passed, orange the current one and grey those ahead. Level 7 in
  // strip 6-10 gives dot 6 green, dot 7 orange and the rest grey. Level 37 wraps to 37 - 36 = 1,
  // so it uses the first strip with dot 0 green and dot 1 orange.
  const std::vector<Case> cases{
      {0, "ProgressLevel 0-5", {"orange", "grey", "grey", "grey", "grey", "grey"}},
      {7, "ProgressLevel 6-10", {"green", "orange", "grey", "grey", "grey"}},
      {37, "ProgressLevel 0-5", {"green", "orange", "grey", "grey", "grey", "grey"}},  // 37 mod 36 records
      {33,
       "ProgressLevel 31-35",
       {"green", "green", "orange", "grey", "grey"}},  // the last world has one too
  };
  for (const Case& c : cases) {
    GameScene s;
    Upgrades::SetLevel(c.level);
    s.Load();
    std::vector<ProgressLevel*> strips;
    for (ProgressLevel* p : engine::FindObjectsOfType<ProgressLevel>())
      if (p->gameObject().activeInHierarchy()) strips.push_back(p);
    if (!c.strip) {
      EXPECT_TRUE(strips.empty()) << c.level;
      continue;
    }
    ASSERT_EQ(strips.size(), 1u) << c.level;
    EXPECT_EQ(strips[0]->gameObject().name, c.strip);
    ASSERT_EQ(strips[0]->dots.size(), c.marks.size());
    for (std::size_t i = 0; i < c.marks.size(); ++i) {
      const LevelDot& d = *strips[0]->dots[i];
      const LevelBar* shown = nullptr;
      // A dot owns several bar variants and shows one of them. The marks are read from the active
      // variant, as the others may hold colours nobody sees.
      for (auto& b : d.bars)
        if (b->gameObject().activeSelf()) shown = b.get();
      ASSERT_NE(shown, nullptr);
      // Grey is what remains when neither green nor orange is active; the grey object itself is
      // not checked.
      const std::string mark = shown->green->activeSelf()    ? "green"
                               : shown->orange->activeSelf() ? "orange"
                                                             : "grey";
      EXPECT_EQ(mark, c.marks[i]) << "level " << c.level << " dot " << i;
    }
  }
}

TEST(ProgressLevel, SignsAlternateBetweenTheOuterBars) {
  GameScene s;
  s.Load();
  ProgressLevel* strip = nullptr;
  // Keeps the last strip found, without filtering on activity. That is enough because the strips
  // of other worlds are gone after Load(), and the dot count below confirms that this is the strip
  // of levels 0-5.
  for (ProgressLevel* p : engine::FindObjectsOfType<ProgressLevel>()) strip = p;
  ASSERT_NE(strip, nullptr);
  // The strip of levels 0-5: no sign, then five signs.
  ASSERT_EQ(strip->dots.size(), 6u);
  // Gives the index of the first active bar of a dot, or -1 when none is active, so a dot without
  // a bar fails with a readable value.
  auto shownBar = [&](std::size_t dot) {
    for (std::size_t b = 0; b < 3; ++b)
      if (strip->dots[dot]->bars[b]->gameObject().activeSelf()) return static_cast<int>(b);
    return -1;
  };
  // Bar 1 is the middle one and has no sign. From dot 1 on, the signs switch between bars 0 and 2,
  // with odd dots on 0 and even dots on 2.
  EXPECT_EQ(shownBar(0), 1);
  EXPECT_EQ(shownBar(1), 0);
  EXPECT_EQ(shownBar(2), 2);
  EXPECT_EQ(shownBar(3), 0);
  EXPECT_EQ(shownBar(4), 2);
  EXPECT_EQ(shownBar(5), 0);
  EXPECT_EQ(strip->dots[1]->bars[0]->icon->sprite(), "sign_steep_down");
}

TEST(GameScene, SimRunOfTheMainSceneShowsTheGamePanel) {
  std::vector<std::string> args{"sim", "--scene", "Game",    "--seconds",
                                "5",   "--hold",  "--trace", "panels,state"};
  // The pointers refer to the buffers of the strings in args, so args must outlive the call and
  // must not be changed once they are taken.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  ASSERT_EQ(app::RunSimCommand(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  bool shown = false, started = false;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line);
    // Kind is tested first because panel and state lines carry different keys, and operator[] on a
    // const json is undefined for a missing key. The short circuit keeps name and flag from being
    // read on the wrong kind of line.
    if (j["kind"] == "panel" && j["name"] == "game panel" && j["shown"] == true) shown = true;
    if (j["kind"] == "state" && j["flag"] == "GameStared" && j["value"] == true) {
      started = true;
      // Checked inside the loop to pin the order: the panel line must already have been read when
      // the GameStared line arrives.
      EXPECT_TRUE(shown) << "the run starts from the start screen";
    }
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(started) << "the held press starts the run";
}

// The services kit's overlay scales with the game's UI: in a square or tall window the banner along
// the bottom edge still leaves the shop's buttons uncovered and the consent notice fits the screen.
TEST(GameScene, TheKitOverlayFitsBesideTheShopInAnyWindowShape) {
  GameScene s;
  // Makes this a later launch, so that the shop is part of the start screen.
  s.w.prefs().SetInt(GamePanel::kPrefsNoFirst, 5);
  s.Load();
  engine::GameObject* banner = s.At("Kordex/KitOverlay/Banner");
  engine::GameObject* consent = s.At(std::string(kConsent) + "/Box");
  engine::GameObject* card = s.At(std::string(kGP) + "/UpgradeButtonsParent/UpgradeButtons/Fuel");
  ASSERT_TRUE(banner && consent && card);
  for (auto [w, h] : {std::pair{1280.0f, 720.0f}, std::pair{1024.0f, 768.0f}, std::pair{720.0f, 1280.0f}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
    // The window size is only an argument to the layout calculation, so one loaded scene can be
    // measured in all three shapes without resizing anything.
    const engine::Rect strip = engine::UIMath::ScreenRect(*banner->transform().asRect(), w, h);
    const engine::Rect shop = engine::UIMath::ScreenRect(*card->transform().asRect(), w, h);
    // Screen y grows upward, so y + height is the top edge of the banner, and it must not rise
    // above the bottom edge of the shop card.
    EXPECT_LE(strip.y + strip.height, shop.y);
    const engine::Rect box = engine::UIMath::ScreenRect(*consent->transform().asRect(), w, h);
    const engine::Rect screen{0, 0, w, h};
    EXPECT_TRUE(screen.Contains(box.min()) && screen.Contains(box.max()));
  }
}

// Each band includes its lower bound: very low below 0.2, low from 0.2 up to but not including
// 0.45, full from 0.45. Hence the pairs 0.19 and 0.2, 0.44 and 0.45.
TEST(Canister, FuelColourThresholds) {
  engine::World w;
  auto* c = engine::GameObject::Create("gauge", true)->AddComponent<Canister>();
  struct Case {
    float fill;
    engine::math::Color want;
  };
  for (const Case& k :
       {Case{0.0f, c->fuelColorVeryLowV2}, Case{0.19f, c->fuelColorVeryLowV2}, Case{0.2f, c->fuelColorLowV2},
        Case{0.44f, c->fuelColorLowV2}, Case{0.45f, c->fuelColorFullV2}, Case{1.0f, c->fuelColorFullV2}}) {
    const auto got = c->ColorFor(k.fill);
    EXPECT_TRUE(got.r == k.want.r && got.g == k.want.g && got.b == k.want.b) << k.fill;
  }
}

TEST(GameScene, GaugeFollowsTheTankAndShowsOnlyDuringARun) {
  GameScene s;
  s.Load();
  Canister* c = Canister::Ins();
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->group->alpha(), 0);
  s.Click(std::string(kGP) + "/StartControl");
  // 0.3 of the tank lies inside the low band, so the fill amount and the colour can be checked
  // from one setting.
  Upgrades::SetCurrentFuel(Upgrades::Ins()->FuelMax() * 0.3f);
  Frames(s.w, 2);
  EXPECT_FLOAT_EQ(c->group->alpha(), 1);
  EXPECT_NEAR(c->fuelBarV2->fillAmount(), 0.3f, 1e-4f);
  EXPECT_EQ(c->fuelBarV2->color().r, c->fuelColorLowV2.r);
}

// The warning blinks: over one blink period it must be up at least once (text and backing
// together) or never.
bool WarningSeen(GameScene& s, Canister* c) {
  bool seen = false;
  // Runs all 60 frames even after a sighting, so the text and its backing are compared on every
  // frame. Each call therefore moves the world on by a full second.
  for (int f = 0; f < 60; ++f) {
    Frames(s.w, 1);
    const bool text = c->lowFuelText->gameObject().activeInHierarchy();
    EXPECT_EQ(text, c->lowFuelBack->activeInHierarchy()) << "the text never shows without its backing";
    seen = seen || text;
  }
  return seen;
}

TEST(GameScene, LowFuelWarningShowsNearEmptyAndHidesAfterARefillAndAtTheEnd) {
  GameScene s;
  s.Load();
  Canister* c = Canister::Ins();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->lowFuelText && c->lowFuelBack);
  s.Click(std::string(kGP) + "/StartControl");
  const float max = Upgrades::Ins()->FuelMax();
  Upgrades::SetCurrentFuel(max * 0.5f);
  EXPECT_FALSE(WarningSeen(s, c)) << "half a tank";
  Upgrades::SetCurrentFuel(max * 0.1f);
  EXPECT_TRUE(WarningSeen(s, c)) << "nearly empty";
  // An empty tank does not end the run by itself, so the warning has to go on until GameOver is
  // called.
  Upgrades::SetCurrentFuel(0);
  EXPECT_TRUE(WarningSeen(s, c)) << "empty, the truck still rolling";
  Upgrades::SetCurrentFuel(max * 0.9f);  // a refill
  EXPECT_FALSE(WarningSeen(s, c)) << "after a refill";
  Upgrades::SetCurrentFuel(max * 0.1f);
  EXPECT_TRUE(WarningSeen(s, c));
  GameManager::Ins()->GameOver(false, LoseReason::OutOfFuel);
  Frames(s.w, 1);
  // Either way of hiding will do: the text may be inactive, or the whole gauge may have faded to
  // alpha 0 with the text still active under it.
  EXPECT_FALSE(c->lowFuelText->gameObject().activeInHierarchy() && c->group->alpha() > 0)
      << "the run is over";
}

TEST(GameScene, LowFuelWarningWaitsWhileTheTutorialPanelIsOpen) {
  GameScene s;
  s.Load();
  Canister* c = Canister::Ins();
  ASSERT_NE(c, nullptr);
  s.Click(std::string(kGP) + "/StartControl");
  Upgrades::SetCurrentFuel(Upgrades::Ins()->FuelMax() * 0.1f);
  // Proves that the warning is up first; otherwise its absence behind the panel would say nothing.
  ASSERT_TRUE(WarningSeen(s, c));
  PanelManager::Show("tutorial panel", 0);
  Frames(s.w, 1);
  ASSERT_TRUE(TutorialPanel::shared.isTutorialShowed);
  EXPECT_FALSE(WarningSeen(s, c)) << "behind the open panel";
  PanelManager::Ins()->GetPanel("tutorial panel")->Hide();
  EXPECT_TRUE(WarningSeen(s, c)) << "back once it closes";
}

// Puts the warning limit between 0.15 and 0.25 of a tank, and shows that a low tank alone does not
// trigger it when no run is live.
TEST(Canister, LowFuelWarningOnlyDuringARunWithANearlyEmptyTank) {
  struct Case {
    bool live;
    float fill;
    bool warn;
  };
  for (Case c : {Case{true, 0.15f, true}, Case{true, 0.25f, false}, Case{false, 0.1f, false},
                 Case{true, 0.0f, true}})  // empty, still coasting until the truck stalls
    EXPECT_EQ(Canister::LowFuelWarning(c.live, c.fill), c.warn) << c.live << " " << c.fill;
}

TEST(GamePanel, HoldToDriveHint) {
  using S = GamePanel::HintState;
  // The tutorial steps are turned into ints because the hint state takes the step as a plain
  // number.
  const int first = static_cast<int>(TutorialSteps::FirstDrive);
  const int buy = static_cast<int>(TutorialSteps::BuyFuel);
  const int two = static_cast<int>(TutorialSteps::TwoMountains);
  struct Case {
    const char* what;
    S s;
    bool applies, show;
  };
  const std::vector<Case> cases{
      {"before the run: untouched", {false, true, first, 0, false, 5, false}, false, false},
      {"first level, idle with fuel", {true, false, 4, 0, false, 5, false}, true, true},
      {"first level, holding", {true, false, 4, 0, true, 5, false}, true, false},
      {"first level, empty tank", {true, false, 4, 0, false, 0, false}, true, false},
      {"later level outside the tutorial: untouched", {true, false, 4, 3, false, 5, false}, false, false},
      {"tutorial fuel step, idle", {true, true, buy, 2, false, 5, false}, true, true},
      {"tutorial with its panel open", {true, true, first, 2, false, 5, true}, true, false},
      {"tutorial step without the hint", {true, true, two, 2, false, 5, false}, false, false},
  };
  for (const Case& c : cases) {
    // The result has two parts. When applies is false the hint is left as it is; when it is true,
    // show decides whether it is visible. An empty tank, a held press or an open tutorial panel
    // still apply, but they hide it.
    const auto h = GamePanel::HoldToDriveHint(c.s);
    EXPECT_EQ(h.applies, c.applies) << c.what;
    EXPECT_EQ(h.show, c.show) << c.what;
  }
}

TEST(ProgressBar, EndNumbers) {
  struct Case {
    int tutorialStep;  // End: no tutorial
    bool challenge;
    int level;
    std::pair<std::string, std::string> want;
  };
  // Outside the tutorial, level 6 counted from 0 gives "7" and "8", and an open world challenge
  // blanks both labels. Steps 0 and 2 share one pair of tutorial labels, and steps 1 and 3 the
  // next. The tutorial wins over the challenge, as the row with step 3 shows.
  const std::vector<Case> cases{
      {4, false, 6, {"7", "8"}},   {4, true, 6, {"", ""}},      {0, false, 6, {"t1", "t2"}},
      {2, false, 6, {"t1", "t2"}}, {1, false, 6, {"t2", "t3"}}, {3, true, 6, {"t2", "t3"}},
  };
  for (const Case& c : cases) {
    engine::World w;
    w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, c.tutorialStep);
    GameManager::SetOpenWorldChallenge(c.challenge);
    Upgrades::SetLevel(c.level);
    EXPECT_EQ(ProgressBar::EndLabels(), c.want) << c.tutorialStep << " " << c.challenge;
  }
}

TEST(CoinsLabel, JumpsOnEnableThenCountsTowardTheWallet) {
  engine::World w;
  Upgrades::SetCoins(250);
  auto* g = engine::GameObject::Create("coins", true);
  // The object stays inactive while its text fields are assigned, so that enabling it below finds
  // them in place and can write the balance at once.
  g->SetActive(false);
  auto* label = g->AddComponent<CoinsLabel>();
  label->coinsText = engine::GameObject::Create("t", true)->AddComponent<engine::Text>();
  auto* extra = engine::GameObject::Create("e", true)->AddComponent<engine::Text>();
  label->additionalCoinsText = extra;
  g->SetActive(true);
  EXPECT_EQ(label->coinsText->text(), "250");
  EXPECT_FALSE(extra->gameObject().activeSelf());
  Upgrades::SetCoins(300);
  Upgrades::shared.LevelCoins = 12.7f;
  // Three frames catch the count on its way, strictly between the old 250 and the new 300; the 120
  // frames after that give it time to arrive.
  Frames(w, 3);
  const int mid = std::stoi(label->coinsText->text());
  EXPECT_GT(mid, 250);
  EXPECT_LT(mid, 300);
  Frames(w, 120);
  EXPECT_EQ(label->coinsText->text(), "300");
  // Run coins are cut to whole numbers, not rounded: 12.7 shows as "+12".
  EXPECT_EQ(extra->text(), "+12");
  EXPECT_TRUE(extra->gameObject().activeSelf());
}

TEST(AddCoinText, PopsSlidesShrinksAndGoes) {
  engine::World w;
  auto* g = engine::GameObject::Create("label", true);
  auto* t = g->AddComponent<AddCoinText>();
  t->text = g->AddComponent<engine::Text>();
  // The reference turns false once the object is destroyed, so the test can ask about its removal
  // without touching a dead pointer.
  engine::Ref<engine::GameObject> ref(g);
  t->Show("LEVEL UP", false, -100, 0, 1);
  EXPECT_EQ(t->text->text(), "LEVEL UP");
  EXPECT_FLOAT_EQ(g->transform().localPosition().y, -100);
  Frames(w, 47);  // 0.78 s
  EXPECT_FLOAT_EQ(g->transform().localScale().x, 1);
  Frames(w, 3);  // 0.83 s
  EXPECT_LT(g->transform().localScale().x, 1) << "shrinking from 0.8 s";
  Frames(w, 10);  // 1.0 s
  EXPECT_TRUE(ref);
  // Brings the total to 47 + 3 + 10 + 2 = 62 frames, about 1.03 s, just past the end.
  Frames(w, 2);
  EXPECT_FALSE(ref) << "gone at about 1.01 s";
}

TEST(AddCoinText, HiddenBeforeTheEndRemovesItself) {
  engine::World w;
  auto* g = engine::GameObject::Create("label", true);
  engine::Ref<engine::GameObject> ref(g);
  g->AddComponent<AddCoinText>()->Show("+5", true, 20, 230, 2);
  Frames(w, 10);
  // Hidden after 10 frames, long before the normal end of about one second, so the removal seen a
  // frame later must come from the hiding.
  g->SetActive(false);
  Frames(w, 1);
  EXPECT_FALSE(ref);
}

TEST(UpdateProgress, ACompletedRowPaysTheBonusIntoTheWallet) {
  GameScene s;
  s.Load();
  auto* button = engine::GameObject::Create("button", true);
  // The bonus label is created beside the row, under the same parent. The row therefore needs this
  // button above it, and the label is later looked up through the button.
  button->transform().SetParent(&GamePanel::Instance()->transform(), false);
  auto* row = engine::GameObject::Create("row", true);
  row->transform().SetParent(&button->transform(), false);
  auto* up = row->AddComponent<UpdateProgress>();
  for (int i = 0; i < 5; ++i) {
    auto* dot = engine::GameObject::Create("dot", true);
    dot->transform().SetParent(&row->transform(), false);
    up->progressDots.emplace_back(dot->AddComponent<engine::Image>());
  }
  up->coinTarget = s.At(std::string(kGP) + "/CoinsLabel");
  auto lit = [&] {
    int n = 0;
    for (auto& d : up->progressDots) n += d->gameObject().activeSelf() ? 1 : 0;
    return n;
  };
  // A row shows the level within its group of five, so level 11 lights 11 - 10 = 1 dot.
  up->SetProgress(0, 11, nullptr, false);
  EXPECT_EQ(lit(), 1);
  // Zero is also a multiple of five, but it must not be taken for a completed row.
  up->SetProgress(0, 0, nullptr, true);
  EXPECT_EQ(lit(), 0) << "level 0 pays nothing";

  Upgrades::SetCoins(20);
  // Level 10 completes the second row. All five dots stay lit and full is set until the bonus
  // arrives, instead of dropping straight to the 0 dots that 10 mod 5 would give.
  up->SetProgress(300, 10, nullptr, true);
  EXPECT_EQ(lit(), 5);
  EXPECT_TRUE(up->full);
  AddCoinText* label = button->GetComponentInChildren<AddCoinText>();
  ASSERT_NE(label, nullptr) << "the bonus label sits beside the row";
  EXPECT_EQ(label->text->text(), "+300");
  // The money lands with a delay: not yet after 25 frames, paid by frame 35.
  Frames(s.w, 25);
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 20);
  Frames(s.w, 10);
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 320);
  EXPECT_FALSE(up->full);
  // Two more seconds show that the bonus is paid once and not again on later frames.
  Frames(s.w, 120);
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 320);

  // A grant of five levels from 3 to 8 passes the row at 5 and pays its bonus.
  up->SetProgress(300, 8, nullptr, true, 5);
  Frames(s.w, 40);
  // 320 + 300 = 620. The bonus is due although the final level 8 is not itself a multiple of five.
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 620);
}

TEST(UpdateProgress, RowsCompletedByARise) {
  struct Case {
    int level, gained, rows;
  };
  // The expected count is the number of positive multiples of five above level - gained and up to
  // level. From 2 to 12 that is 5 and 10, so two rows; from 5 to 10 only 10 counts, as 5 was the
  // starting level. The last two rows rise from below zero and must not count zero as a row.
  for (Case c : {Case{5, 1, 1}, Case{6, 1, 0}, Case{8, 5, 1}, Case{10, 5, 1}, Case{9, 5, 1}, Case{4, 4, 0},
                 Case{12, 10, 2}, Case{0, 1, 0}, Case{3, 5, 0}}) {
    EXPECT_EQ(UpdateProgress::RowsCompleted(c.level, c.gained, 5), c.rows) << c.level << " +" << c.gained;
  }
}

}  // namespace
