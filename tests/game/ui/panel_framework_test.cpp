/*
 * Loads a small UI scene into an engine world and steps it frame by frame to check panel showing,
 * hiding and back navigation, the popup's shared flag, floating coin labels and the coin flight.
 * RegisterPanels describes the scene as JSON, and PanelsFixture loads it, runs one frame and
 * records panel trace events. The managers are reached through Ins(), and some state sits in
 * shared objects such as Popup::shared, GameManager::shared and Upgrades::shared. Expectations
 * after animations or delays therefore depend on how many frames were stepped first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/text_mesh.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/ui/add_coin_anim.h"
#include "game/ui/panel.h"
#include "game/ui/panel_manager.h"
#include "game/ui/popup.h"
#include "game/ui/ui.h"
#include "tests/support/coin_labels.h"
#include "tests/support/recorder.h"

using namespace game;
using nlohmann::json;
using testsupport::Frames;

namespace {

// The panel's name doubles as its key, so GetPanel and the trace use the same string. The child W
// carries AnimScale, which lets tests see hiding as a change of scale and active state and not
// just as a flag.
json PanelObject(const std::string& name, bool popup = false) {
  return {{"name", name},
          {"rect", json::object()},
          {"components", json::array({{{"type", "Panel"}, {"key", name}, {"popup", popup}}})},
          {"children", json::array({{{"name", "W"},
                                     {"rect", json::object()},
                                     {"components", json::array({{{"type", "AnimScale"}}})}}})}};
}

// A UI root with the panel manager, four panels ("rate me" is popup-like), a popup, a pool of
// two floating labels and the coin flight's ends.
void RegisterPanels(bool withUI) {
  json root = {{"name", "UI"},
               {"rect", json::object()},
               {"components", json::array({{{"type", "PanelManager"}}})},
               {"children", json::array({PanelObject("game panel"), PanelObject("settings panel"),
                                         PanelObject("change car panel"), PanelObject("rate me", true)})}};
  // Starts inactive, so a test can tell that Show activates it. The container path repeats the
  // names of the root, the popup and the box, and must change along with them.
  json popup = {{"name", "popup"},
                {"rect", json::object()},
                {"active", false},
                {"components", json::array({{{"type", "Popup"}, {"container", "UI/popup/box"}}})},
                {"children", json::array({{{"name", "box"}, {"rect", json::object()}}})}};
  root["children"].push_back(popup);
  for (const char* end : {"from", "to"})
    root["children"].push_back({{"name", end}, {"rect", json::object()}});
  const testsupport::CoinLabels labels = testsupport::MakeCoinLabels(2);
  // The UI component is optional because with it the first frame already hides the panels and
  // shows the game panel. Tests that count shown panels or stack entries from zero need a scene
  // without it.
  if (withUI)
    root["components"].push_back({{"type", "UI"},
                                  {"coinsAnimList", labels.pool},
                                  {"noVideoAddPopup", "UI/popup"},
                                  {"coinPrefab", "Test/Coin"}});
  engine::Resources::Register("Test/Coin", {{"name", "coin"}, {"rect", json::object()}});
  engine::SceneManager::RegisterScene("Panels", {{"objects", json::array({labels.object, root})}});
}

// The world is a member, so it exists before the constructor body loads the scene. The trace
// vector is declared before the world and is destroyed after it.
struct PanelsFixture {
  std::vector<json> trace;
  engine::World w;
  int token = 0;

  explicit PanelsFixture(bool withUI = false) {
    RegisterPanels(withUI);
    // Listening starts before the scene loads, so a panel event raised during loading would be
    // recorded too. The lambda captures this, which is why the destructor has to remove it by
    // token.
    token = engine::Trace::sink.Add([this](const std::string& kind, const json& f) {
      if (kind == "panel") trace.push_back(f);
    });
    engine::SceneManager::LoadScene("Panels");
    w.Step(1.0 / 60);
  }
  ~PanelsFixture() { engine::Trace::sink.Remove(token); }

  PanelManager& pm() { return *PanelManager::Ins(); }
  Panel& P(const std::string& key) { return *pm().GetPanel(key); }
  engine::GameObject& Widget(const std::string& key) { return P(key).transform().Find("W")->gameObject(); }
  // Lists the stack from bottom to top by key. A null entry becomes "?" so that a comparison fails
  // readably instead of dereferencing it.
  std::vector<std::string> Stack() {
    std::vector<std::string> out;
    for (auto& p : pm().stack) out.push_back(p ? p->key : "?");
    return out;
  }
  // Follows the manager's panel order, not the order of showing, so expected lists must be written
  // in that order.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (auto& p : pm().panels)
      if (p->isShowed) out.push_back(p->key);
    return out;
  }
};

TEST(PanelManager, HidePanelsHidesEveryPlainPanelShownOrNotAndNeverAPopupOne) {
  PanelsFixture f;
  f.P("game panel").Show();
  f.P("rate me").Show();
  Frames(f.w, 20);
  const auto stackBefore = f.Stack();
  PanelManager::HidePanels();
  // A third of a second is enough for the widgets to finish shrinking, so the checks below read
  // the end state and not a scale in mid-animation.
  Frames(f.w, 20);
  EXPECT_EQ(f.Shown(), std::vector<std::string>{"rate me"});
  EXPECT_EQ(f.Stack(), stackBefore) << "hiding leaves the stack alone";
  // Never shown, still hidden: its widget shrank away and went inactive.
  EXPECT_FALSE(f.Widget("settings panel").activeSelf());
  EXPECT_FLOAT_EQ(f.Widget("settings panel").transform().localScale().x, 0);
  EXPECT_TRUE(f.Widget("rate me").activeSelf());
  EXPECT_FLOAT_EQ(f.Widget("rate me").transform().localScale().x, 1);
}

// HidePanels goes over three plain panels here, yet just the one that was showing adds a hide
// event. The exact count of two also shows that loading the scene reports nothing.
TEST(PanelManager, TraceReportsShownPanelsAndTheirHidingOnly) {
  PanelsFixture f;
  f.P("game panel").Show();
  PanelManager::HidePanels();
  ASSERT_EQ(f.trace.size(), 2u);
  EXPECT_EQ(f.trace[0], json({{"name", "game panel"}, {"shown", true}}));
  EXPECT_EQ(f.trace[1], json({{"name", "game panel"}, {"shown", false}}));
}

// Going back drops the current panel, then shows the one below. With game, change car, settings,
// settings is dropped, change car is popped, and showing it pushes it again, leaving two entries.
// With game, settings, the last entry is not popped before it is shown, so showing it leaves game
// on the stack twice.
TEST(PanelManager, BackStep) {
  struct Case {
    const char* what;
    std::vector<std::string> shows;
    int backs;
    std::vector<std::string> stack;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases{
      {"empty stack: nothing", {}, 1, {}, {}},
      {"only the current panel: nothing", {"game panel"}, 1, {}, {"game panel"}},
      {"one left: shown again and on the stack twice",
       {"game panel", "settings panel"},
       1,
       {"game panel", "game panel"},
       {"game panel"}},
      {"twice on the stack: a later back still returns to it",
       {"game panel", "settings panel"},
       2,
       {"game panel", "game panel"},
       {"game panel"}},
      {"more left: the one below is popped and shown",
       {"game panel", "change car panel", "settings panel"},
       1,
       {"game panel", "change car panel"},
       {"change car panel"}},
  };
  for (const Case& c : cases) {
    PanelsFixture f;
    for (const auto& s : c.shows) {
      // Show does not hide the other panels, so each is hidden first, and at most one panel is
      // showing when the back steps begin.
      PanelManager::HidePanels();
      f.P(s).Show();
    }
    for (int i = 0; i < c.backs; ++i) PanelManager::PreviusState();
    EXPECT_EQ(f.Stack(), c.stack) << c.what;
    EXPECT_EQ(f.Shown(), c.shown) << c.what;
  }
}

TEST(PanelManager, DelayedShowWaitsAtLeastAFrameAndUnknownNamesShowNothing) {
  PanelsFixture f;
  PanelManager::Show("game panel", 0);
  PanelManager::Show("settings panel", 0.5f);
  // An unknown name must be harmless: the checks after the first frame still find just the game
  // panel.
  PanelManager::Show("no such panel", 0);
  EXPECT_TRUE(f.Shown().empty()) << "never synchronous";
  Frames(f.w, 1);
  EXPECT_EQ(f.Shown(), std::vector<std::string>{"game panel"});
  Frames(f.w, 22);  // 0.4 s after the request
  EXPECT_EQ(f.Shown().size(), 1u);
  // Brings the total to 33 frames, or 0.55 s, past the 0.5 s delay of the second request.
  Frames(f.w, 10);
  EXPECT_EQ(f.Shown(), (std::vector<std::string>{"game panel", "settings panel"}))
      << "a delayed show takes effect even though another panel showed meanwhile";
  EXPECT_EQ(f.Stack(), (std::vector<std::string>{"game panel", "settings panel"}));
}

TEST(Popup, OneFlagForAllPopupsSetOnShowClearedAtOnceOnClose) {
  PanelsFixture f;
  // The popup's object is inactive at this point, so the search is told to include inactive
  // objects.
  auto* popup = engine::FindObjectOfType<Popup>(true);
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(Popup::shared.isShowed);
  popup->Show();
  EXPECT_TRUE(Popup::shared.isShowed);
  EXPECT_TRUE(popup->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(popup->container->transform().localScale().x, 0);
  // Twelve frames are 0.2 s, enough for the box to grow from zero to full scale. Closing is given
  // the same time.
  Frames(f.w, 12);
  EXPECT_FLOAT_EQ(popup->container->transform().localScale().x, 1);
  popup->Close();
  EXPECT_FALSE(Popup::shared.isShowed);
  EXPECT_TRUE(popup->gameObject().activeSelf()) << "the box shrinks first";
  Frames(f.w, 12);
  EXPECT_FALSE(popup->gameObject().activeSelf());
  Popup::shared.isShowed = true;
  // The flag is shared between popups, so adding the component resets it even though the first
  // popup set it.
  engine::GameObject::Create("another", true)->AddComponent<Popup>();
  EXPECT_FALSE(Popup::shared.isShowed) << "a new popup starts the flag afresh";
}

// Builds its world by hand instead of using the fixture, because the challenge flag has to be set
// before the scene loads. The request is used up at start: the flag reads false afterwards in both
// rounds.
TEST(UI, SceneStartHidesAllAndShowsTheGamePanelOrTheWorldsAfterAChallengeRecord) {
  for (bool challenge : {false, true}) {
    engine::World w;
    RegisterPanels(true);
    // The scene has no choose-world panel: the request must simply show nothing.
    GameManager::shared.openOpenChallengePanel = challenge;
    engine::SceneManager::LoadScene("Panels");
    Frames(w, 1);
    PanelManager* pm = PanelManager::Ins();
    // At once: the first frame already shows the first screen.
    EXPECT_EQ(pm->GetPanel("game panel")->isShowed, !challenge);
    EXPECT_FALSE(GameManager::shared.openOpenChallengePanel);
  }
}

// The pool holds two labels, so a third request returns null until one has faded. Coins are
// credited in full while the text drops the fraction: 12.9 shows as "+12", and with the later 5
// the level total is 17.9.
TEST(UI, FloatingLabelPoolRunsOutAndRefills) {
  PanelsFixture f(true);
  UI& ui = *UI::Ins();
  AddCoinAnim* first = ui.GetAddCoinAnim();
  ASSERT_NE(first, nullptr);
  first->Show(12.9f, nullptr, {1, 2, 3}, 1);
  EXPECT_EQ(first->text->text(), "+12");
  EXPECT_FLOAT_EQ(Upgrades::shared.LevelCoins, 12.9f);
  AddCoinAnim* second = ui.GetAddCoinAnim();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  second->Show(5, nullptr, {0, 0, 0}, 1);
  EXPECT_EQ(ui.GetAddCoinAnim(), nullptr) << "every label busy";
  Frames(f.w, 30);  // 0.5 s: still fading
  EXPECT_EQ(ui.GetAddCoinAnim(), nullptr);
  // Now 36 frames, or 0.6 s, after showing, which is past the fade.
  Frames(f.w, 6);
  EXPECT_EQ(ui.GetAddCoinAnim(), first) << "a faded label is free again";
  EXPECT_FLOAT_EQ(Upgrades::shared.LevelCoins, 17.9f);
}

TEST(UI, LabelUnderAParentRisesFromItsPosition) {
  PanelsFixture f(true);
  auto* anchor = engine::GameObject::Create("coin anchor");
  anchor->transform().SetPosition({10, 5, 0});
  AddCoinAnim* a = UI::Ins()->GetAddCoinAnim();
  // The zero offset starts the label at the anchor's height of 5, and the rise of 4 brings it to
  // 9.
  a->Show(3, anchor, {0, 0, 0}, 4);
  EXPECT_EQ(a->transform().parent(), &anchor->transform());
  Frames(f.w, 32);
  EXPECT_NEAR(a->transform().position().y, 9, 1e-3f);
  EXPECT_NEAR(a->transform().localScale().x, 0.6f, 1e-3f);
}

// The flight lasts 0.5 s. The balance must stay at 40 while sprites are in the air, then go to 190
// in one step together with a single call of the end callback.
TEST(UI, CoinFlightCreditsTheWholeAmountOnceAtTheEnd) {
  PanelsFixture f(true);
  auto* from = engine::GameObject::Create("from", true);
  auto* to = engine::GameObject::Create("to", true);
  auto* par = engine::GameObject::Create("par", true);
  Upgrades::SetCoins(40);
  int ended = 0;
  UI::Ins()->CoinAnim(
      150, 0.5f, from, to, par, [&] { ++ended; }, 15);
  std::size_t most = 0;
  for (int i = 0; i < 27; ++i) {  // 0.45 s
    Frames(f.w, 1);
    // Sprites are children of par, so its child count is the number alive. The peak is kept
    // because sprites come and go during the flight.
    most = std::max<std::size_t>(most, static_cast<std::size_t>(par->transform().childCount()));
  }
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 40);
  // Frame 36, or 0.6 s, lies just past the end of the flight.
  Frames(f.w, 9);
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 190);
  EXPECT_EQ(ended, 1);
  // Two more seconds would reveal a second credit or a sprite that never goes away.
  Frames(f.w, 120);
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 190) << "credited once";
  EXPECT_EQ(ended, 1);
  EXPECT_GE(most, 10u);
  EXPECT_LE(most, 16u);
  EXPECT_EQ(par->transform().childCount(), 0) << "every sprite shrinks and goes";
}

TEST(UI, CoinFlightWhoseEndIsGoneCreditsNothing) {
  PanelsFixture f(true);
  auto* from = engine::GameObject::Create("from", true);
  auto* to = engine::GameObject::Create("to", true);
  Upgrades::SetCoins(40);
  int ended = 0;
  UI::Ins()->CoinAnim(
      150, 0.5f, from, to, nullptr, [&] { ++ended; }, 15);
  Frames(f.w, 5);
  // Destroyed five frames in, well before the landing at 0.5 s. The 60 frames that follow run past
  // that moment, so the unchanged balance and uncalled callback are final.
  engine::Destroy(to);
  Frames(f.w, 60);
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 40);
  EXPECT_EQ(ended, 0);
}

TEST(UI, NoVideoNoticeOpensThePopup) {
  PanelsFixture f(true);
  UI::Ins()->ShowNoVideoAddPopup();
  EXPECT_TRUE(Popup::shared.isShowed);
  // Checks the object as well as the shared flag, which proves that the path in the UI component
  // was resolved to this scene's popup.
  EXPECT_TRUE(UI::Ins()->noVideoAddPopup->gameObject().activeSelf());
}

}  // namespace
