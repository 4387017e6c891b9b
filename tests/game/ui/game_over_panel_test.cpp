/*
 * Drives the end-of-run panel through simulated time and checks its texts, buttons, size, payouts
 * and analytics. Most tests load a small fixture scene, set stored progress beforehand, end a run
 * through the game manager and then step the world to moments just before and after each expected
 * change. Video outcomes are either raised directly as events or come from the services kit with a
 * scripted answer. The last tests run the same panel in the real main scene, with any missing
 * components patched into its JSON before loading. Much state is static and shared, so each test
 * makes its own world and sets what it needs.
 */
#include "game/ui/game_over_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_math.h"
#include "game/ads/pm.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/iron_source_provider.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/coins_multiplier_label.h"
#include "game/ui/panel_manager.h"
#include "game/ui/popup.h"
#include "game/ui/refill_panel.h"
#include "game/ui/ui.h"
#include "game/util/time_format.h"
#include "tests/game/kit/kit_test_support.h"

using namespace game;
using nlohmann::json;

namespace {

// Every step has this fixed length, so the timings below are the same on each run and do not
// depend on the machine's speed.
constexpr double kFrame = 1.0 / 60;
constexpr const char* kPanelPath = "UI/game over panel";

void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Step(kFrame);
}
// Adding 0.5 rounds to the nearest frame. Without it a product such as 4.95 * 60 that lands just
// under 297 would be cut to 296.
void Seconds(engine::World& w, double s) { Frames(w, static_cast<int>(s * 60 + 0.5)); }

// The main scene's managers and the UI root with the game over panel and the refill offer, laid
// out as in the game: the panel box holds the result container, the headlines and the buttons.
void RegisterGame() {
  std::ifstream in(std::string(TORBAKK_SOURCE_DIR) + "/tests/fixtures/ui/game_over_scene.json");
  // On failure this returns from the helper with no scene registered; the calling test is not
  // stopped here.
  ASSERT_TRUE(in.good());
  engine::SceneManager::RegisterScene("Game", json::parse(in));
  // A second, nearly empty scene with one root object, registered beside the game's own.
  engine::SceneManager::RegisterScene("A", {{"objects", json::array({{{"name", "A root"}}})}});
  // The template's object is named "coin" in lower case, which is one of the two names FlyingCoins
  // looks for.
  engine::Resources::Register("UI/TestCoin", {{"name", "coin"}, {"rect", json::object()}});
}

// Consent given so the analytics sink keeps what the panel sends; the tutorial already done.
void LoadGame(engine::World& w, int level = 3, TutorialSteps step = TutorialSteps::End) {
  engine::Analytics::SetConsent(true);
  kittest::StoreConsent(w, true);  // no consent notice over the panel
  // Progress is stored before the scene loads, so that its objects start from these values. The
  // default level is index 3, the lowest at which a refill may be offered.
  w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(step));
  w.prefs().SetInt(Upgrades::kPrefsLevel, level);
  RegisterGame();
  engine::SceneManager::LoadScene("Game");
  // Gives the new scene two frames to get going before a test touches it.
  Frames(w, 2);
}

// Returns null when the scene has no such panel. A raw pointer from here must not be used after
// the scene reloads; tests that wait for a reload hold an engine::Ref.
GameOverPanel* Panel(engine::World& w) {
  engine::GameObject* g = w.FindByPath(kPanelPath);
  return g ? g->GetComponent<GameOverPanel>() : nullptr;
}

// The path is relative to the panel's inner box. Neither the object nor its text component is
// checked, so a wrong path ends in a null dereference rather than a failed expectation.
std::string TextAt(engine::World& w, const std::string& rel) {
  return w.FindByPath(std::string(kPanelPath) + "/panel/" + rel)->GetComponent<engine::Text>()->text();
}

// Reads the object's own flag and ignores its parents, so a button inside a hidden panel can still
// count as active. The case with the hidden panel relies on this.
bool ActiveAt(engine::World& w, const std::string& rel) {
  return w.FindByPath(std::string(kPanelPath) + "/panel/" + rel)->activeSelf();
}

// Ends the run through the flow controller, which shows the panel after its delay.
GameOverPanel* EndRun(engine::World& w, bool win, float runCoins, LoseReason reason = LoseReason::None) {
  // The run has to count as started before it can be ended; the tests set the flag directly
  // instead of driving.
  GameManager::SetFlag(GameManager::shared.GameStared, true);
  Upgrades::shared.LevelCoins = runCoins;
  GameManager::Ins()->GameOver(win, reason);
  // Stops 0.05 s short of the delay, and the 0.1 s below steps past it, so a change of the delay
  // in either direction is noticed. The panel returned has therefore been up for about 0.05 s, and
  // the waits in the tests count from there.
  Seconds(w, win ? 4.95 : 0.95);
  EXPECT_FALSE(GameOverPanel::shared.isShowedGameOver);
  Seconds(w, 0.1);  // shown 5 s after a win, 1 s after a loss
  EXPECT_TRUE(GameOverPanel::shared.isShowedGameOver);
  return Panel(w);
}

// Searches from the newest event back and returns null if the name was never sent. The pointer
// refers to an entry of the sink's list, so read it before more events are sent.
const engine::AnalyticsEvent* LastEvent(engine::World& w, const std::string& name) {
  const auto& sent = w.Get<engine::Analytics>().sent();
  for (auto it = sent.rbegin(); it != sent.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

int CountEvents(engine::World& w, const std::string& name) {
  const auto& sent = w.Get<engine::Analytics>().sent();
  return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](auto& e) { return e.name == name; }));
}

// Returns a marker instead of throwing, so a missing or non-text parameter shows up in the failure
// message. Numbers are expected as text too, for example level_id as "4".
std::string Param(const engine::AnalyticsEvent& e, const std::string& key) {
  for (auto& [k, v] : e.parameters)
    if (k == key) return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<not text>";
  return "<missing>";
}

// Coin sprites under the panel (the test template and the game's are named differently).
int FlyingCoins(engine::World& w) {
  // Looks at the panel's direct children alone, which is where the coin sprites are put while they
  // fly.
  int n = 0;
  for (engine::Transform* t : w.FindByPath(kPanelPath)->transform().children())
    if (t->gameObject().name == "coin" || t->gameObject().name == "Coin") ++n;
  return n;
}

TEST(GameOverPanelMultiplier, DrawFollowsTheWinCounter) {
  struct Case {
    float v;
    int wins, expected;
  };
  // Below 6 wins a draw under 0.7 gives 5, under 0.9 gives 4 and the rest 3. From 6 wins on the
  // limits drop to 0.05 and 0.73. Each limit belongs to the lower prize: 0.7 at 5 wins already
  // gives 4.
  for (Case c : {Case{0, 0, 5}, Case{0.69f, 5, 5}, Case{0.7f, 5, 4}, Case{0.89f, 0, 4}, Case{0.9f, 0, 3},
                 Case{1, 0, 3}, Case{0.049f, 6, 5}, Case{0.05f, 6, 4}, Case{0.729f, 6, 4}, Case{0.73f, 40, 3},
                 Case{1, 6, 3}}) {
    EXPECT_EQ(GameOverPanel::MultiplierFor(c.v, c.wins), c.expected) << c.v << " at " << c.wins << " wins";
  }

  // The live draw reads the stored win counter.
  engine::World w;
  // A fixed seed makes the 2000 draws repeatable, so the loose limits below cannot fail by chance
  // from one run to the next.
  engine::Random::InitState(11);
  // The draw needs just the component, so no scene is loaded.
  GameOverPanel* panel = engine::GameObject::Create("p")->AddComponent<GameOverPanel>();
  for (int wins : {5, 6}) {
    GameManager::SetWinningsCounter(wins);
    int fives = 0;
    // Adds 1 for each draw of 5. About 1400 of 2000 are expected at 5 wins and about 100 at 6,
    // well clear of the limits 1200 and 200.
    for (int i = 0; i < 2000; ++i) fives += panel->GetMultiplier() == 5;
    if (wins < 6) {
      EXPECT_GT(fives, 1200) << "about 70 % below 6 wins";
    } else {
      EXPECT_LT(fives, 200) << "about 5 % from 6 wins on";
    }
  }
}

TEST(GameOverPanelReel, StopsOnTheDrawnMultiplierAfterTheMinimumSpin) {
  // Each prize is tried in a fresh world, since the reel has to begin at its starting position.
  // The label for a prize sits at index prize - 3 in the list of texts.
  for (int drawn : {3, 4, 5}) {
    engine::World w;
    RegisterGame();
    engine::SceneManager::LoadScene("Game");
    Frames(w, 1);
    // Activates the object directly instead of ending a run, so no drawn multiplier interferes
    // with the one set here.
    w.FindByPath(kPanelPath)->SetActive(true);
    auto* reel = w.FindByPath(std::string(kPanelPath) + "/panel/youWon/container/reel")
                     ->GetComponent<CoinsMultiplierLabel>();
    reel->Set(drawn);
    // The spin starts from a fixed layout, with the second label in the middle and the first at
    // the set height, whatever was drawn.
    EXPECT_EQ(reel->texts[1]->transform().localPosition().y, 0);
    EXPECT_EQ(reel->texts[0]->transform().localPosition().y, CoinsMultiplierLabel::kSetHeight);
    int frames = 0;
    // The limit of 600 frames, 10 s, ends the loop if the reel fails to stop; the assertion after
    // it then reports that.
    while (reel->anim && frames < 600) {
      w.Step(kFrame);
      ++frames;
      // Only what is inside the reel's box shows: a label half out of it is already faded.
      for (auto& t : reel->texts) {
        const float y = t->transform().localPosition().y;
        // Checked on every frame of the spin, so a label that shows outside the box for a single
        // frame is caught.
        if (std::fabs(y) >= CoinsMultiplierLabel::kFadeHeight) {
          EXPECT_EQ(t->color().a, 0) << y;
        }
      }
    }
    ASSERT_FALSE(reel->anim) << drawn;
    EXPECT_GE(frames * kFrame, CoinsMultiplierLabel::kMinSpin) << drawn;
    // The spin runs on past its minimum until the drawn label comes round, and 0.4 s is the most
    // this may take.
    EXPECT_LE(frames * kFrame, CoinsMultiplierLabel::kMinSpin + 0.4) << "stops at the first chance";
    Frames(w, 12);  // the last move settles
    EXPECT_NEAR(reel->texts[static_cast<std::size_t>(drawn - 3)]->transform().localPosition().y, 0, 1e-3)
        << drawn << " ends in the middle";
    EXPECT_FLOAT_EQ(reel->texts[static_cast<std::size_t>(drawn - 3)]->color().a, 1) << "and shows in full";
  }
}

TEST(GameOverPanelShow, HeadlinesCountUpAndChallengeRecords) {
  struct Case {
    bool win;
    bool challenge;
    float runTime;
    bool beaten;
  };
  // The time to beat is 30 s. A run of exactly 30 s still beats it, 30.01 s does not, and a lost
  // run sets no record however quick it was.
  for (Case c : {Case{true, false, 0, false}, Case{false, false, 0, false}, Case{true, true, 30, true},
                 Case{true, true, 30.01f, false}, Case{false, true, 10, false}}) {
    engine::World w;
    std::vector<json> panelTrace;
    // Collects the panel's trace entries from before the scene loads. The listener refers to a
    // local list, so it must be removed before that list goes out of scope at the end of the
    // round.
    const int token = engine::Trace::sink.Add([&](const std::string& kind, const json& f) {
      if (kind == "panel") panelTrace.push_back(f);
    });
    // The mode is stored before the load, because the scene takes it from the prefs.
    if (c.challenge) w.prefs().SetInt(GameManager::kPrefsOpenWorldChallenge, 5);
    LoadGame(w);
    // Set after the load and before the run ends, so that it is the time the panel compares with
    // the one to beat.
    GameManager::shared.timeFromStart = c.runTime;
    GameOverPanel* panel = EndRun(w, c.win, 40.7f);
    ASSERT_NE(panel, nullptr);
    const std::string name = std::to_string(c.win) + std::to_string(c.challenge) + std::to_string(c.runTime);

    EXPECT_TRUE(GameOverPanel::shared.isShowedGameOver);
    // 40.7 coins are cut down to 40 and not rounded to 41. The texts, the multiplied amount and
    // the payout all start from this whole number.
    EXPECT_EQ(Upgrades::shared.LevelCoins, 40) << "the run's coins are whole";
    EXPECT_EQ(TextAt(w, "youWon/container/collected2"), "40");
    // The multiplier is drawn at random on showing, so the expected text is built from the panel's
    // own value: 40 with a multiplier of 5 reads "200".
    EXPECT_EQ(TextAt(w, "youWon/container/multiplyCollected"),
              std::to_string(40 * static_cast<int>(panel->muliplier)));
    EXPECT_EQ(ActiveAt(w, "levelCompleted"), c.win && !c.challenge) << name;
    EXPECT_EQ(ActiveAt(w, "levelUncompleted"), !c.win && !c.challenge) << name;
    EXPECT_EQ(ActiveAt(w, "challangeModePanel"), c.challenge) << name;
    EXPECT_TRUE(ActiveAt(w, "coinsx3Button"));
    EXPECT_FALSE(ActiveAt(w, "getCoinsButton")) << "comes in after 0.5 s";
    EXPECT_FALSE(ActiveAt(w, "refillButton"));

    Seconds(w, 0.55);
    EXPECT_TRUE(ActiveAt(w, "getCoinsButton"));
    Seconds(w, 1);
    EXPECT_EQ(TextAt(w, "youWon/container/collected"), "40") << "the count reaches the run's coins";
    // Clamping leaves a value unchanged only inside the range, so this passes for 40 to 40.5 and
    // prints the actual value when it fails.
    EXPECT_EQ(panel->coins, std::clamp(panel->coins, 40.0f, 40.5f));
    EXPECT_TRUE(std::any_of(panelTrace.begin(), panelTrace.end(), [](const json& f) {
      return f.value("event", "") == "coins_counted" && f["coins"] == 40;
    }));
    EXPECT_NEAR(w.FindByPath(std::string(kPanelPath) + "/panel")->transform().localScale().x, 1, 1e-6);
    EXPECT_NEAR(w.FindByPath(std::string(kPanelPath) + "/panel/getCoinsButton")->transform().localScale().x,
                0.9, 1e-3)
        << "the collect button rests smaller than the video button";

    if (c.challenge) {
      EXPECT_EQ(TextAt(w, "challangeModePanel/yourTimeText"), "your time: " + TimeFormat::Format(c.runTime));
      EXPECT_EQ(TextAt(w, "challangeModePanel/timeToBeatText"), "time to beat: 00:30:00");
      EXPECT_EQ(ActiveAt(w, "challangeModePanel/newRecord"), c.beaten) << name;
      EXPECT_EQ(ActiveAt(w, "challangeModePanel/tryagain"), !c.beaten) << name;
      EXPECT_EQ(panel->recordIsBeaten, c.beaten) << name;
      // The record key uses the level's id, not its index. A run that misses the time must leave
      // no key at all, since its mere presence is what is checked.
      EXPECT_EQ(w.prefs().HasKey("Level_Is_Time_Beaten_8"), c.beaten)
          << name << ": level index 3 is record id 8";
    }
    engine::Trace::sink.Remove(token);
  }
}

// A lost run says why it ended under "LEVEL FAILED"; a win, or a loss without a reason, says nothing.
TEST(GameOverPanelShow, ALostRunSaysWhyItEnded) {
  struct Case {
    bool win;
    LoseReason reason;
    const char* line;
    bool challenge = false;  // its times take the headline's place, and no reason overlaps them
  };
  // The last two cases pass a reason that must be ignored: a win shows none, and in a challenge
  // the times stand in that place.
  for (Case c :
       {Case{false, LoseReason::OutOfFuel, "OUT OF FUEL"}, Case{false, LoseReason::Fell, "THE TRUCK FELL"},
        Case{false, LoseReason::OffRoad, "OFF THE ROAD"},
        Case{false, LoseReason::Stalled, "THE TRUCK STALLED"}, Case{false, LoseReason::None, nullptr},
        Case{true, LoseReason::OutOfFuel, nullptr}, Case{false, LoseReason::OutOfFuel, nullptr, true}}) {
    SCOPED_TRACE(static_cast<int>(c.reason));
    engine::World w;
    if (c.challenge) w.prefs().SetInt(GameManager::kPrefsOpenWorldChallenge, 5);
    LoadGame(w);
    ASSERT_NE(EndRun(w, c.win, 10, c.reason), nullptr);
    EXPECT_EQ(ActiveAt(w, "levelUncompleted"), !c.win && !c.challenge);
    // The reason object must be inactive, not merely empty, when there is nothing to say.
    EXPECT_EQ(ActiveAt(w, "loseReason"), c.line != nullptr);
    if (c.line) {
      EXPECT_EQ(TextAt(w, "loseReason"), c.line);
    }
  }
}

TEST(GameOverPanelLayout, SizeFollowsTheButtonsShownAndCollapsesAfterTheCount) {
  engine::World w;
  LoadGame(w);
  // A counted reference turns null when the panel is destroyed, which lets the check near the end
  // show that the scene has not reloaded yet.
  engine::Ref<GameOverPanel> panel(EndRun(w, false, 40));
  auto size = [&] { return panel->panel->sizeDelta(); };
  // Read about 0.05 s after showing, while the collect button is still missing and the box has not
  // grown to its height for two buttons.
  EXPECT_LT(size().y, panel->mediumDelta.y) << "only the multiplied-coins button for the first 0.5 s";
  Seconds(w, 1);
  EXPECT_NEAR(size().y, panel->mediumDelta.y, 1) << "two buttons: multiplied coins and collect";
  // Buttons are switched directly, because the box is expected to follow whichever are active, not
  // the reasons for showing them. Half a second lets the size settle before each reading.
  panel->refillButton->SetActive(true);
  Seconds(w, 0.5);
  EXPECT_NEAR(size().y, panel->fullDelta.y, 1);
  panel->refillButton->SetActive(false);
  panel->coinsx3Button->SetActive(false);
  Seconds(w, 0.5);
  EXPECT_NEAR(size().y, panel->smallDelta.y, 1);

  panel->CollectCoins();  // 40 coins fly: the panel stays up for 1.6 s
  Seconds(w, 0.5);
  // The box may shrink to its size without buttons but no further yet; the 1 allows for the end of
  // that movement.
  EXPECT_GT(size().y, panel->noButtonDelta.y - 1) << "waits 0.5 s after the count reaches 0";
  EXPECT_TRUE(w.FindByPath(std::string(kPanelPath) + "/panel/youWon")->activeSelf());
  Seconds(w, 0.7);
  // 1.2 s have passed since the collect, still inside the 1.6 s, so the panel must exist for the
  // readings below.
  ASSERT_NE(panel.get(), nullptr);
  EXPECT_NEAR(size().y, 0, 1) << "the box folds away";
  EXPECT_NEAR(size().x, panel->noButtonDelta.x, 1) << "keeping its width";
  EXPECT_FALSE(w.FindByPath(std::string(kPanelPath) + "/panel/youWon")->activeSelf())
      << "the result container's parent goes with it";
}

TEST(GameOverPanelCollect, PlainCoinsBankAtOnceAndTheSceneReloadsAfterTheClose) {
  engine::World w;
  LoadGame(w);
  // A known balance other than 0 shows that the payout is added to it: 100 + 25 = 125.
  Upgrades::SetCoins(100);
  GameOverPanel* panel = EndRun(w, true, 25);
  Seconds(w, 0.8);  // the collect button has grown in
  engine::Ref<GameOverPanel> first(panel);
  ASSERT_TRUE(w.Get<engine::EventSystem>().ClickPath(std::string(kPanelPath) + "/panel/getCoinsButton"));
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 125) << "30 coins or fewer are banked at once";
  // The run's coins are cleared along with the credit, so a later step cannot bank them a second
  // time.
  EXPECT_EQ(Upgrades::shared.LevelCoins, 0);
  EXPECT_TRUE(panel->animated);
  const engine::AnalyticsEvent* e = LastEvent(w, GameOverPanel::kEventGetCoinsNoVideo);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Param(*e, "game_state"), "win");
  EXPECT_EQ(Param(*e, "video_state"), "get_coins_without_video");
  EXPECT_EQ(Param(*e, "coin_multiplier"), "1");
  EXPECT_EQ(Param(*e, "level_id"), "4") << "the level index after the win's advance";
  EXPECT_EQ(Param(*e, "attempt"), "0");

  // Further presses do nothing once the closing has started.
  panel->CollectCoins();
  // The second call came while the panel was closing. One event in total shows that it was ignored
  // before anything was sent or paid.
  EXPECT_EQ(CountEvents(w, GameOverPanel::kEventGetCoinsNoVideo), 1);

  // The steps sit on either side of each moment: at 0.25 s the panel is still up, at 0.35 s it is
  // closed. The reload follows 0.5 s after the close, so it has not happened at 0.75 s and is done
  // at 0.9 s.
  Seconds(w, 0.25);
  EXPECT_TRUE(panel->panelShowed);
  Seconds(w, 0.1);
  EXPECT_FALSE(panel->panelShowed) << "closed 0.3 s after the collect";
  EXPECT_FALSE(GameOverPanel::shared.isShowedGameOver);
  // With 30 coins or fewer there is no flight, so no sprite may appear.
  EXPECT_EQ(FlyingCoins(w), 0);
  Seconds(w, 0.4);
  EXPECT_NE(first.get(), nullptr) << "no reload before 0.5 s";
  Seconds(w, 0.15);
  EXPECT_EQ(first.get(), nullptr) << "the scene reloaded";
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 125) << "banked once";
}

TEST(GameOverPanelCollect, WatchedVideoPaysTheMultipliedCoinsAfterAFlight) {
  engine::World w;
  LoadGame(w);
  Upgrades::SetCoins(10);
  GameOverPanel* panel = EndRun(w, false, 40);
  // Replaces the random draw after the panel has made it, which fixes the prize at 40 * 4 = 160
  // and the final balance at 10 + 160 = 170.
  panel->muliplier = 4;
  Seconds(w, 0.8);
  engine::Ref<GameOverPanel> first(panel);
  // The buttons go away as soon as a video is about to show, before its outcome is known; the 0.25
  // s covers their animation.
  PM::VideoWillShow.Invoke(VIDEO::GAME_GAME_OVER_LOSE_COINSx3);
  Seconds(w, 0.25);
  EXPECT_FALSE(ActiveAt(w, "coinsx3Button"));
  EXPECT_FALSE(ActiveAt(w, "getCoinsButton"));
  PM::VideoWatched.Invoke(VIDEO::GAME_GAME_OVER_LOSE_COINSx3);
  EXPECT_TRUE(panel->blockButtons1);
  const engine::AnalyticsEvent* e = LastEvent(w, GameOverPanel::kEventVideoWatched);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Param(*e, "game_state"), "lose");
  EXPECT_EQ(Param(*e, "video_state"), "video_watched");
  EXPECT_EQ(Param(*e, "coin_multiplier"), "4");
  // The level stays at index 3 after a loss. The won run in the test above reports 4 because a win
  // moves on first.
  EXPECT_EQ(Param(*e, "level_id"), "3");

  // Timed from the watched video: counting up is over at 0.9 s, coins are in the air at 1.1 s and
  // credited by 1.7 s, the panel is closed by 2.7 s and the scene has reloaded by 3.3 s.
  Seconds(w, 0.9);
  EXPECT_EQ(TextAt(w, "youWon/container/collected"), "160") << "counts up to the multiplied coins";
  EXPECT_EQ(FlyingCoins(w), 0) << "the flight waits 1 s";
  Seconds(w, 0.2);
  EXPECT_GT(FlyingCoins(w), 0);
  // The old balance in mid-flight shows that the money is added when the coins arrive and not when
  // the video ends.
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 10) << "credited at the end of the flight";
  Seconds(w, 0.6);
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 170);
  EXPECT_EQ(Upgrades::shared.LevelCoins, 0);
  EXPECT_LE(FlyingCoins(w), GameOverPanel::kMaxFlyingCoins);
  EXPECT_TRUE(panel->panelShowed);
  Seconds(w, 1);
  EXPECT_FALSE(panel->panelShowed) << "closed 1 s after the flight";
  EXPECT_EQ(TextAt(w, "youWon/container/collected"), "0") << "counted down as the coins flew";
  Seconds(w, 0.6);
  EXPECT_EQ(first.get(), nullptr);
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 170);
}

TEST(GameOverPanelCollect, BeatenChallengeTimeReopensTheChallengeListAfterTheReload) {
  for (bool beaten : {true, false}) {
    engine::World w;
    w.prefs().SetInt(GameManager::kPrefsOpenWorldChallenge, 5);
    LoadGame(w);
    // Half a second under and one second over the 30 s to beat.
    GameManager::shared.timeFromStart = beaten ? 29.5f : 31;
    GameOverPanel* panel = EndRun(w, true, 10);
    EXPECT_EQ(panel->recordIsBeaten, beaten);
    Seconds(w, 0.8);
    // 10 coins are banked at once without a flight, so the close and the reload both fit into the
    // 1.1 s below.
    panel->CollectCoins();
    Seconds(w, 1.1);  // closed, reloaded, and the first panel of the new scene is up
    engine::GameObject* list = w.FindByPath("UI/choose world panel");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetComponent<game::Panel>()->isShowed, beaten) << beaten;
    // The new scene uses the request up, and without a record none was made, so the flag is clear
    // in both cases.
    EXPECT_FALSE(GameManager::shared.openOpenChallengePanel);
  }
}

TEST(GameOverPanelVideo, OutcomesActOnlyOnTheirPlacementsWhileShown) {
  struct Case {
    VIDEO type;
    bool shown;
    bool coinsVideo;  // acts as the multiplied-coins video
  };
  // Both coin placements work on the panel whether the run was won or lost, here after a win.
  // Other placements and a hidden panel must change nothing.
  for (Case c : {Case{VIDEO::GAME_OVER_WIN_COINSx3, true, true},
                 Case{VIDEO::GAME_GAME_OVER_LOSE_COINSx3, true, true}, Case{VIDEO::ENGINE, true, false},
                 Case{VIDEO::GOLDEN_FRAME, true, false}, Case{VIDEO::GAME_OVER_WIN_COINSx3, false, false}}) {
    engine::World w;
    LoadGame(w);
    GameOverPanel* panel = EndRun(w, true, 50);
    Seconds(w, 0.8);
    // Hiding comes after the buttons have appeared, so their flags are set and any change by the
    // events would be seen.
    if (!c.shown) panel->Hide();
    const std::string name = PM::VideoVariants(c.type) + (c.shown ? " shown" : " hidden");

    PM::VideoWillShow.Invoke(c.type);
    Seconds(w, 0.3);
    EXPECT_EQ(ActiveAt(w, "coinsx3Button"), !c.coinsVideo) << name;
    EXPECT_EQ(ActiveAt(w, "getCoinsButton"), !c.coinsVideo) << name;
    // For a placement that is not the panel's the buttons were never taken away, so the checks
    // after this hold in those cases as well.
    PM::VideoFail.Invoke(c.type);
    Seconds(w, 0.3);
    EXPECT_TRUE(ActiveAt(w, "coinsx3Button")) << name << ": a failed video brings the buttons back";
    EXPECT_TRUE(ActiveAt(w, "getCoinsButton")) << name;
    EXPECT_NEAR(w.FindByPath(std::string(kPanelPath) + "/panel/getCoinsButton")->transform().localScale().x,
                0.9, 1e-3)
        << name;
    EXPECT_EQ(CountEvents(w, GameOverPanel::kEventVideoFail), c.coinsVideo ? 1 : 0) << name;
    if (c.coinsVideo) {
      EXPECT_EQ(Param(*LastEvent(w, GameOverPanel::kEventVideoFail), "video_state"), "video_fail");
    }

    // The same placement is used again after its failure, which shows that a failed video does not
    // use up the offer.
    PM::VideoWatched.Invoke(c.type);
    EXPECT_EQ(panel->blockButtons1, c.coinsVideo) << name;
    // 50 coins become 50 times the drawn multiplier, 200 for a 4; in the other cases the target
    // stays at the plain 50.
    EXPECT_EQ(panel->coinsTarget, c.coinsVideo ? 50 * panel->muliplier : 50) << name;
    EXPECT_EQ(CountEvents(w, GameOverPanel::kEventVideoWatched), c.coinsVideo ? 1 : 0) << name;
    // A paid-out video blocks all three buttons.
    if (c.coinsVideo) {
      panel->CollectCoins();
      panel->Collectx3Coins();
      // Had the plain collect still worked, it would have sent this event and paid the run's coins
      // on top of the video's.
      EXPECT_EQ(CountEvents(w, GameOverPanel::kEventGetCoinsNoVideo), 0) << name;
    }
  }
}

// Through the services kit: the button asks for its placement and each answer of the network
// reaches the panel as PM re-raises it.
TEST(GameOverPanelVideo, KitAnswersToTheMultipliedCoinsButton) {
  struct Case {
    bool win;
    const char* answer;
    bool paid;
  };
  for (Case c : {Case{true, "success", true}, Case{false, "success", true}, Case{true, "fail", false},
                 Case{false, "cancel", false}}) {
    engine::World w;
    kittest::TempDir dir;
    // The configuration and the reward switch are set before the scene loads, so the kit finds
    // them when it starts.
    kittest::UseConfig(dir, kittest::BaseConfig());
    FirebaseRemoteConfig::SetOverride("ENABLE_REWARDS", "true");
    LoadGame(w);
    Seconds(w, 1);  // the network has a video ready
    // Starting from 0 makes the final balance equal to the payout alone.
    Upgrades::SetCoins(0);
    GameOverPanel* panel = EndRun(w, c.win, 40);
    Seconds(w, 0.8);
    const std::string name = std::string(c.win ? "win " : "loss ") + c.answer;
    // The answer is scripted before the click, since the click is what makes the network show its
    // video.
    IronSourceProvider::SetScriptedOutcome(c.answer);
    ASSERT_TRUE(w.Get<engine::EventSystem>().ClickPath(std::string(kPanelPath) + "/panel/coinsx3Button"))
        << name;
    // The placement depends on the result of the run, so the two results can be told apart
    // although the button is the same.
    EXPECT_EQ(PM::shared.CurrentVideoVariant,
              c.win ? VIDEO::GAME_OVER_WIN_COINSx3 : VIDEO::GAME_GAME_OVER_LOSE_COINSx3)
        << name;
    Seconds(w, 0.4);
    EXPECT_FALSE(ActiveAt(w, "coinsx3Button")) << name << ": the buttons make way for the video";
    EXPECT_FALSE(ActiveAt(w, "getCoinsButton")) << name;
    Seconds(w, 1.2);  // answered
    EXPECT_EQ(panel->blockButtons1, c.paid) << name;
    EXPECT_EQ(CountEvents(w, GameOverPanel::kEventVideoWatched), c.paid ? 1 : 0) << name;
    EXPECT_EQ(CountEvents(w, GameOverPanel::kEventVideoFail), c.paid ? 0 : 1) << name;
    // After a failure or a cancel the player gets the plain collect button back; after a paid
    // video it stays away so the coins cannot be taken twice.
    EXPECT_EQ(ActiveAt(w, "getCoinsButton"), !c.paid) << name;
    Seconds(w, 2.5);
    // Without a paid video nothing is credited, because the plain collect was not pressed.
    EXPECT_FLOAT_EQ(Upgrades::Coins(), c.paid ? 40 * panel->muliplier : 0) << name;
  }
}

TEST(GameOverPanelCollect, InterstitialOnlyWhenNoVideoWasWatched) {
  for (bool watchedBefore : {false, true}) {
    engine::World w;
    LoadGame(w);
    engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
    FirebaseRemoteConfig::SetOverride("ENABLE_INTERESTITIALS", "true");
    // Set after loading. A video already watched in this scene takes the place of the
    // interstitial.
    PM::shared.isVideoWatched = watchedBefore;
    GameOverPanel* panel = EndRun(w, true, 10);
    Seconds(w, 0.8);
    panel->CollectCoins();
    // The key for the first interstitial holds 5 once one was requested, so the stored value
    // serves as proof of the request.
    EXPECT_EQ(w.prefs().GetInt(PM::kFirstInterKey, 0) == 5, !watchedBefore) << watchedBefore;
    // The request raises the same flag that a watched video does, and that flag is what holds back
    // a second one.
    EXPECT_TRUE(PM::shared.isVideoWatched) << "one request per scene at most";
  }
}

TEST(GameOverPanelRefill, RefillContinuesTheRunAndIsWithheldAtTheNextLoss) {
  // Declared before the world so that it outlives it, because the listener added below writes to
  // it by reference.
  std::vector<std::string> order;
  engine::World w;
  LoadGame(w);
  RefillPanel::EventRefill.Add([&] { order.push_back("refill event"); });
  const float fuelMax = Upgrades::Ins()->FuelMax();
  // A refill is offered for an empty tank, so the fuel is drained before the run is ended.
  Upgrades::SetCurrentFuel(0);
  GameOverPanel* panel = EndRun(w, false, 20);
  EXPECT_TRUE(panel->allowRefill) << "the first loss of the run may offer a refill";
  Seconds(w, 0.8);

  PM::VideoWatched.Invoke(VIDEO::REFILL);
  // The refill gives 80 % of the tank's maximum and not a full tank.
  EXPECT_FLOAT_EQ(Upgrades::CurrentFuel(), 0.8f * fuelMax);
  EXPECT_EQ(order, std::vector<std::string>{"refill event"});
  const engine::AnalyticsEvent* e = LastEvent(w, GameOverPanel::kEventRefillGameOver);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Param(*e, "level_id"), "3");
  EXPECT_EQ(Param(*e, "attempt"), "0");
  EXPECT_FALSE(panel->panelShowed);
  EXPECT_FALSE(GameOverPanel::shared.isShowedGameOver);
  EXPECT_TRUE(GameManager::shared.GameStared);
  EXPECT_FALSE(GameManager::shared.GameLose);
  // The run goes on in the same scene: the panel closes, the loss is taken back and the coins so
  // far are kept.
  EXPECT_TRUE(GameManager::RunLive());
  EXPECT_FLOAT_EQ(Upgrades::shared.LevelCoins, 20) << "the run's coins stay in the run";

  // Later outcomes find the panel hidden.
  PM::VideoWatched.Invoke(VIDEO::REFILL);
  // The hidden panel must ignore a second answer, or the tank would be filled again without an
  // offer.
  EXPECT_EQ(order.size(), 1u);

  Seconds(w, 2);
  // The tank is empty again, so fuel cannot be the reason why the second loss offers no refill.
  Upgrades::SetCurrentFuel(0);
  panel = EndRun(w, false, 30);
  EXPECT_FALSE(panel->allowRefill) << "no second refill in the same scene";
  EXPECT_TRUE(panel->panelShowed);
}

TEST(GameOverPanelRefill, ButtonNeedsEveryCondition) {
  // Starts from inputs that meet every condition; each case then breaks a single one, so a failure
  // points to the condition that was dropped.
  GameOverPanel::RefillInputs ok;
  ok.state = true;
  ok.fuel = 0;
  ok.refillVideo = true;
  ok.allowRefill = true;
  ok.progress = 0.8f;
  // Progress must be above the threshold: 0.8 passes, while the case with exactly 0.7 is refused.
  ok.threshold = 0.7f;
  ok.level = 3;
  EXPECT_TRUE(GameOverPanel::RefillOffered(ok));
  struct Case {
    const char* what;
    void (*change)(GameOverPanel::RefillInputs&);
  };
  const std::vector<Case> cases{
      {"hiding", [](auto& in) { in.state = false; }},
      {"fuel left", [](auto& in) { in.fuel = 0.01f; }},
      {"no video", [](auto& in) { in.refillVideo = false; }},
      {"refilled before", [](auto& in) { in.allowRefill = false; }},
      {"at the threshold", [](auto& in) { in.progress = 0.7f; }},
      {"level index 2", [](auto& in) { in.level = 2; }},
  };
  for (const Case& c : cases) {
    // Works on a fresh copy, so the change made by one case does not carry over into the next.
    GameOverPanel::RefillInputs in = ok;
    c.change(in);
    EXPECT_FALSE(GameOverPanel::RefillOffered(in)) << c.what;
  }
  GameOverPanel::RefillInputs empty = ok;
  empty.fuel = -1;
  EXPECT_TRUE(GameOverPanel::RefillOffered(empty)) << "an overdrawn tank counts as empty";
}

TEST(GameOverPanelTutorial, StepsAdvanceOnWinsAndAnEmptyFirstDriveAsksForFuel) {
  struct Case {
    TutorialSteps step;
    bool win;
    float fuel;
    TutorialSteps after;
  };
  // Wins move the later steps on, and a loss there changes nothing even with an empty tank. The
  // first drive asks for fuel only when the tank is at 0; with 1 left the step stays as it was.
  for (Case c : {Case{TutorialSteps::SecondDrive, true, 3, TutorialSteps::TwoMountains},
                 Case{TutorialSteps::SecondDrive, false, 0, TutorialSteps::SecondDrive},
                 Case{TutorialSteps::TwoMountains, true, 3, TutorialSteps::End},
                 Case{TutorialSteps::FirstDrive, false, 0, TutorialSteps::BuyFuel},
                 Case{TutorialSteps::FirstDrive, false, 1, TutorialSteps::FirstDrive}}) {
    engine::World w;
    LoadGame(w, 3, c.step);
    // Set after loading and before the run ends, because the panel decides by the fuel left at
    // that moment.
    Upgrades::SetCurrentFuel(c.fuel);
    GameOverPanel* panel = EndRun(w, c.win, 5);
    ASSERT_TRUE(panel->panelShowed);
    EXPECT_EQ(Tutorial::CurrStep(), c.after) << static_cast<int>(c.step) << " win " << c.win;
    const bool noFuel = c.after == TutorialSteps::BuyFuel;
    EXPECT_EQ(ActiveAt(w, "noFuelText"), noFuel);
    EXPECT_EQ(ActiveAt(w, "coinsx3Button"), !noFuel);
    EXPECT_EQ(panel->mulipLabel->gameObject().activeSelf(), !noFuel)
        << "no reel without the video that pays it";
    // The text about the empty tank takes the place of the usual headline for a lost run, so the
    // two must not show together.
    EXPECT_FALSE(ActiveAt(w, "levelUncompleted") && noFuel);
  }
}

// The component entries the main scene's game over panel and refill offer carry, attached here
// where the scene file does not have them yet, so the paths are checked against its real tree.
namespace mainscene {

// The paths start at the scene's root and must match its tree. The four box heights fall by 130
// per button, from 950 with three buttons to 560 with none. The "buttons" list runs from top to
// bottom, the order in which the stacking test walks it.
const char* kGameOverPanel = R"({"type": "GameOverPanel", "key": "game over panel",
  "coinsx3Button": "UI/game over panel/panel/Buttons/coinsx3Button",
  "getCoinsButton": "UI/game over panel/panel/Buttons/getCoinsButton",
  "refillButton": "UI/game over panel/panel/Buttons/refillButton",
  "buttons": ["UI/game over panel/panel/Buttons/coinsx3Button", "UI/game over panel/panel/Buttons/getCoinsButton",
              "UI/game over panel/panel/Buttons/refillButton"],
  "levelCompleted": "UI/game over panel/panel/youWonContainer/levelCompleted",
  "levelUncompleted": "UI/game over panel/panel/youWonContainer/levelUncompleted",
  "noFuelText": "UI/game over panel/panel/youWonContainer/noFuelText",
  "collected": "UI/game over panel/panel/Coins/collected",
  "collected2": "UI/game over panel/panel/Buttons/coinsx3Button/collected2",
  "multiplyCollected": "UI/game over panel/panel/Buttons/coinsx3Button/multiplyCollected",
  "distanceText": "UI/game over panel/panel/distanceText",
  "timeToBeatText": "UI/game over panel/panel/challangeModePanel/timeToBeatText",
  "yourTimeText": "UI/game over panel/panel/challangeModePanel/yourTimeText",
  "challangeModePanel": "UI/game over panel/panel/challangeModePanel",
  "newRecord": "UI/game over panel/panel/challangeModePanel/newRecord",
  "tryagain": "UI/game over panel/panel/tryagain",
  "youWonContainer": "UI/game over panel/panel/youWonContainer",
  "panel": "UI/game over panel/panel",
  "fullDelta": [900, 950], "mediumDelta": [900, 820], "smallDelta": [900, 690], "noButtonDelta": [900, 560],
  "coinBeginAnim": "UI/game over panel/panel/Coins/coinBeginAnim",
  "coinTargetAnim": "UI/game over panel/Wallet/coinTargetAnim",
  "coinPrefab": "UI/Coin",
  "mulipLabel": "UI/game over panel/panel/mulipLabel"})";
// The order matters: a prize finds its label at index prize - 3, so x3 must come first and x5
// last.
const char* kReel = R"({"type": "CoinsMultiplierLabel", "texts": ["UI/game over panel/panel/mulipLabel/x3",
  "UI/game over panel/panel/mulipLabel/x4", "UI/game over panel/panel/mulipLabel/x5"]})";
const char* kRefillPanel = R"({"type": "RefillPanel", "container": "UI/refill panel/container",
  "timer": "UI/refill panel/container/timer"})";

// Follows names separated by slashes down the children, starting below the given object, and
// returns null as soon as one is missing. If siblings share a name, the last one is taken. The
// pointer refers into the document, so changes through it change the scene.
json* Child(json& o, const std::string& path) {
  json* at = &o;
  std::size_t from = 0;
  while (from <= path.size()) {
    // Taking the smaller value turns "not found" into the end of the path, so the last name is
    // read like the others; the start then moves past the end and the loop stops.
    const std::size_t slash = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, slash - from);
    json* next = nullptr;
    for (json& c : (*at)["children"])
      if (c.value("name", "") == name) next = &c;
    if (!next) return nullptr;
    at = next;
    from = slash + 1;
  }
  return at;
}

// Objects without a component list, and entries without a type, count as not having the type.
bool HasType(const json& o, const std::string& type) {
  for (const json& c : o.value("components", json::array()))
    if (c.value("type", "") == type) return true;
  return false;
}

// Puts `entry` on the object unless it already has a component of that type; a plain Panel gives
// way to the game over panel.
void Attach(json& ui, const std::string& path, const char* entry) {
  json* o = Child(ui, path);
  ASSERT_NE(o, nullptr) << path;
  const json e = json::parse(entry);
  // A component already in the scene file wins, so the scene's own settings are tested as soon as
  // it has them.
  if (HasType(*o, e["type"])) return;
  json& comps = (*o)["components"];
  // Access by key creates a null entry when the object has no list yet; it has to become an array
  // before anything is appended.
  if (!comps.is_array()) comps = json::array();
  for (auto it = comps.begin(); it != comps.end();)
    it = (*it)["type"] == "Panel" && e["type"] == "GameOverPanel" ? comps.erase(it) : it + 1;
  comps.push_back(e);
}

void BindClick(json& ui, const std::string& path, const std::string& target, const std::string& action) {
  json* o = Child(ui, path);
  ASSERT_NE(o, nullptr) << path;
  // A button that already has an onClick keeps it, so a binding from the scene file is neither
  // replaced nor doubled.
  for (json& c : (*o)["components"])
    if (c["type"] == "Button" && !c.contains("onClick"))
      c["onClick"] = {{{"target", target}, {"action", action}}};
}

void LoadMainScene(engine::World& w) {
  // The content directory comes from the world, so the world must exist before this is called.
  std::ifstream in(w.contentDir() + "/scenes/Game.json");
  ASSERT_TRUE(in.good());
  json scene = json::parse(in);
  for (json& root : scene["objects"]) {
    // Only the UI root is patched; the other roots are loaded just as the file has them.
    if (root.value("name", "") != "UI") continue;
    Attach(root, "game over panel", kGameOverPanel);
    Attach(root, "game over panel/panel/mulipLabel", kReel);
    Attach(root, "refill panel", kRefillPanel);
    const std::string buttons = "game over panel/panel/Buttons/";
    BindClick(root, buttons + "coinsx3Button", "UI/game over panel", "GameOverPanel.Collectx3Coins");
    BindClick(root, buttons + "getCoinsButton", "UI/game over panel", "GameOverPanel.CollectCoins");
    BindClick(root, buttons + "refillButton", "UI/game over panel", "GameOverPanel.RefillButton");
    BindClick(root, "refill panel/container/RefillButton", "UI/refill panel", "RefillPanel.RefillButton");
  }
  // The patched scene is registered first, so that loading by name gets this version with its
  // added components.
  engine::SceneManager::RegisterScene("Game", scene);
  engine::SceneManager::LoadScene("Game");
  Frames(w, 2);
}

}  // namespace mainscene

TEST(GameOverPanelMainScene, LostRunCollectsThroughTheScenesButtonsAndReloads) {
  engine::World w;
  engine::Analytics::SetConsent(true);
  kittest::StoreConsent(w, true);
  w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(TutorialSteps::End));
  mainscene::LoadMainScene(w);
  engine::GameObject* go = w.FindByPath(kPanelPath);
  ASSERT_NE(go, nullptr);
  engine::Ref<GameOverPanel> panel(go->GetComponent<GameOverPanel>());
  ASSERT_NE(panel.get(), nullptr);
  // Checks that the refill offer was attached too, before the run is played.
  ASSERT_NE(RefillPanel::OfUI(), nullptr);

  Upgrades::SetCoins(0);
  GameManager::SetFlag(GameManager::shared.GameStared, true);
  // 40 is above the limit of 30 for banking at once, so this collect has to send coins flying.
  Upgrades::shared.LevelCoins = 40;
  GameManager::Ins()->GameOver(false);
  // A loss shows the panel after 1 s; the extra 0.05 s steps just past that.
  Seconds(w, 1.05);
  ASSERT_TRUE(panel->panelShowed);
  EXPECT_EQ(panel->mulipLabel->texts.size(), 3u);
  Seconds(w, 1.5);
  EXPECT_FALSE(panel->mulipLabel->anim) << "the reel has stopped";
  // In this scene the texts sit under "Coins" and "Buttons" instead of the fixture's result
  // container, so these checks confirm the paths in the entries above.
  EXPECT_EQ(TextAt(w, "Coins/collected"), "40");
  EXPECT_EQ(TextAt(w, "Buttons/coinsx3Button/collected2"), "40");

  ASSERT_TRUE(
      w.Get<engine::EventSystem>().ClickPath(std::string(kPanelPath) + "/panel/Buttons/getCoinsButton"));
  // A plain collect does not wait 1 s for the flight as a watched video does, so coins are already
  // in the air after 0.3 s.
  Seconds(w, 0.3);
  EXPECT_GT(FlyingCoins(w), 0) << "coin sprites from the scene's template fly to the wallet";
  Seconds(w, 0.5);
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 40);
  Seconds(w, 1.6);
  EXPECT_EQ(panel.get(), nullptr) << "the scene reloaded";
  // The balance is read again after the reload to show that it was kept and not credited twice.
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 40);
}

// Whatever buttons a showing offers, they stand one under the other inside the panel's box.
TEST(GameOverPanelMainScene, ShownButtonsStackInsideThePanel) {
  struct Case {
    const char* name;
    bool x3, refill;
  };
  for (Case c : {Case{"video and collect", true, false}, Case{"collect only (the tutorial)", false, false},
                 Case{"all three", true, true}, Case{"collect and refill", false, true}}) {
    SCOPED_TRACE(c.name);
    engine::World w;
    kittest::StoreConsent(w, true);
    w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(TutorialSteps::End));
    mainscene::LoadMainScene(w);
    GameOverPanel* panel = Panel(w);
    ASSERT_NE(panel, nullptr);
    GameManager::SetFlag(GameManager::shared.GameStared, true);
    Upgrades::shared.LevelCoins = 10;
    GameManager::Ins()->GameOver(false);
    Seconds(w, 1.05);
    ASSERT_TRUE(panel->panelShowed);
    // Set after the panel has made its own choice, so combinations can be tried without arranging
    // the fuel, videos or tutorial that would lead to them.
    panel->coinsx3Button->SetActive(c.x3);
    panel->refillButton->SetActive(c.refill);
    Seconds(w, 1.5);  // the collect button has come in and the box has settled
    // Both the box and its buttons are measured on a 1920 by 1080 screen, so their edges can be
    // compared directly.
    const engine::Rect box = engine::UIMath::ScreenRect(*panel->panel, 1920, 1080);
    // Larger y is higher up here, so the walk starts at the box's top edge. Each button's top must
    // not pass the bottom of the one before it, which rules out overlaps and a wrong order.
    float above = box.y + box.height;
    int shown = 0;
    for (auto& b : panel->buttons) {
      // Hidden buttons are skipped without moving the limit, so the next one is compared with the
      // last button that shows.
      if (!b->activeSelf()) continue;
      ++shown;
      const engine::Rect r = engine::UIMath::ScreenRect(*b->transform().asRect(), 1920, 1080);
      EXPECT_GE(r.y, box.y) << b->name << " inside the box";
      EXPECT_LE(r.y + r.height, above) << b->name << " below the one above it";
      above = r.y;
    }
    // The collect button is there in each case and the two flags add one apiece, which gives 1 to
    // 3. The count also guards against a walk that compared nothing.
    EXPECT_EQ(shown, 1 + c.x3 + c.refill);
  }
}

TEST(GameOverPanelMainScene, RefillOfferButtonOpensTheNoVideoPopup) {
  engine::World w;
  engine::Analytics::SetConsent(true);
  kittest::StoreConsent(w, true);
  w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(TutorialSteps::End));
  mainscene::LoadMainScene(w);
  GameManager::SetFlag(GameManager::shared.GameStared, true);
  RefillPanel* offer = RefillPanel::OfUI();
  ASSERT_NE(offer, nullptr);
  // The offer is shown directly, without draining the tank during a drive.
  offer->Show();
  Seconds(w, 0.5);
  // This test sets up no video network, unlike the kit test above, so the press leads to the popup
  // instead of a video.
  ASSERT_TRUE(w.Get<engine::EventSystem>().ClickPath("UI/refill panel/container/RefillButton"));
  EXPECT_TRUE(Popup::shared.isShowed);
  Seconds(w, 0.1);
  // The run must stay in its refill state while the popup is up, so it has not been turned into a
  // loss.
  EXPECT_TRUE(GameManager::shared.GameRefill);
  // Drawn like the other modal screens: the game stays visible under a dim, not a black screen.
  Seconds(w, 0.5);
  Popup* popup = UI::Ins()->noVideoAddPopup.get();
  ASSERT_NE(popup, nullptr);
  // Read after the popup has had time to fade in; an alpha of 1 would hide the game completely.
  EXPECT_NEAR(popup->background->color().a, 0.6f, 1e-3);
}

}  // namespace
