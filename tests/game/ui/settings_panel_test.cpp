/*
 * Drives the settings window, the rating offer and the tutorial pages through a simulated world,
 * then checks stored prefs, engine settings and which objects are active. The plain tests build a
 * bare world and call static functions directly; the fixture tests load the main scene first and
 * click buttons by their path. Prefs are the main shared state: a test seeds keys, triggers the
 * code that reads them, and reads keys back afterwards, so seeding has to come before the trigger.
 * Animations and delayed changes need stepped frames, so most clicks that start one are followed
 * by a fixed wait.
 */
#include "game/ui/settings_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/fake_url_opener.h"
#include "engine/platform/platform.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/kit/firebase_remote_config.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/additional_settings.h"
#include "game/ui/back_control.h"
#include "game/ui/panel_manager.h"
#include "game/ui/rate_me.h"
#include "game/ui/tutorial_panel.h"
#include "game/vehicle/vehicle.h"
#include "tests/game/kit/kit_test_support.h"

using namespace game;
using nlohmann::json;

namespace {

// Has to agree with the 60 inside Seconds: the frame count is worked out from that number and the
// length of a frame from this one.
constexpr double kFrame = 1.0 / 60;
// Turns a duration into whole frames, rounded to the nearest: 0.5 s gives 30 frames, 0.05 s gives
// 3. Anything under half a frame, such as 0.008 s, steps nothing.
void Seconds(engine::World& w, double s) {
  for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) w.Step(kFrame);
}

void LoadMainScene(engine::World& w) {
  // The scene file carries the panels' components and children.
  engine::SceneManager::LoadScene("Game");
  // Thirty frames let the scene's start-up code run before a test looks. The test of the default
  // quality depends on this alone, as it steps no frames itself.
  Seconds(w, 0.5);
}

// False covers both an inactive object, or one under an inactive parent, and a path that finds
// nothing. A negative check therefore says more when the same path is also expected to be active
// elsewhere.
bool Active(engine::World& w, const std::string& path) {
  engine::GameObject* g = w.FindByPath(path);
  return g && g->activeInHierarchy();
}

// The result says that the click was delivered, not that the button acted on it. The tutorial test
// gets true for a press the page ignores, so effects have to be checked separately.
bool Click(engine::World& w, const std::string& path) { return w.Get<engine::EventSystem>().ClickPath(path); }

// Each test gets a new fixture with its own world. The order in SetUp matters: fakes first, then
// the stored consent and tutorial progress, then the scene, which starts up with those values in
// place.
struct MainScene : ::testing::Test {
  engine::World w;
  void SetUp() override {
    engine::Platform::UseFakes();
    kittest::StoreConsent(w, true);
    // Stored before the load so that the scene starts as it does for a player whose tutorial is
    // finished. The Back test relies on this state to find the game panel on top.
    w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(TutorialSteps::End));
    LoadMainScene(w);
  }
  // As the start screen's settings button does it.
  void OpenSettings() {
    // Hiding whatever is open first lets a test call this repeatedly, as the loops over quality
    // steps and remote values do. The 30 frames afterwards give the window time to open before a
    // click.
    PanelManager::HidePanels();
    Settings()->Show();
    Seconds(w, 0.5);
  }
  // Valid after the main scene is loaded, since the lookup result is dereferenced at once. The
  // same holds for Rate below.
  SettingsPanel* Settings() { return w.FindByPath("UI/settings panel")->GetComponent<SettingsPanel>(); }
  RateMe* Rate() { return w.FindByPath("UI/rate me")->GetComponent<RateMe>(); }
  // The back of the stack is the panel on top. Null stands for both a missing manager and an empty
  // stack, so callers assert on it before they read the key.
  Panel* Top() {
    PanelManager* pm = PanelManager::Ins();
    return pm && !pm->stack.empty() ? pm->stack.back().get() : nullptr;
  }
};

// Step 0 turns shadows off, and steps 1 to 4 turn them on with resolution step minus 1, so step 3
// gives 2. A missing key gives the same result as step 2.
TEST(SettingsQuality, StoredLevelSetsTheShadows) {
  struct Case {
    int stored;  // -1: no key
    bool shadows;
    int resolution;
  };
  // Out-of-range levels leave the engine's settings (false, 3 here) alone.
  for (Case c : {Case{-1, true, 1}, Case{0, false, 0}, Case{1, true, 0}, Case{2, true, 1}, Case{3, true, 2},
                 Case{4, true, 3}, Case{5, false, 3}, Case{-7, false, 3}}) {
    engine::World w;
    if (c.stored != -1) w.prefs().SetInt(SettingsPanel::kPrefsQuality, c.stored);
    // Starting values that show whether anything was written. Steps 5 and -7 must leave both as
    // they are. Step 0 also ends with shadows off, so its resolution going from 3 to 0 is the
    // proof; for step 4, which ends at 3, it is the shadows turning on.
    w.quality().shadows = false;
    w.quality().shadowResolution = 3;
    SettingsPanel::SetQualityParameters();
    EXPECT_EQ(w.quality().shadows, c.shadows) << c.stored;
    EXPECT_EQ(w.quality().shadowResolution, c.resolution) << c.stored;
  }
}

// Five player steps share three engine levels: 0 maps to 0, 1 and 2 to 1, 3 and 4 to 2. Steps on
// the same level still differ in shadow resolution, for example 0 for step 1 and 1 for step 2.
TEST(SettingsQuality, StepsShareTheEngineLevelsAndACommandLineLevelWins) {
  struct Case {
    int stored, forced;  // forced -1: none
    int level, resolution;
    bool antiAliasing, shadows;
  };
  // A forced level brings the settings of the higher step that shares it: forced 2 gives
  // resolution 2, like step 3, and forced 1 gives 1, like step 2. The stored 9 is out of range,
  // yet does no harm because the forced level decides.
  for (Case c :
       {Case{0, -1, 0, 0, false, false}, Case{1, -1, 1, 0, true, true}, Case{2, -1, 1, 1, true, true},
        Case{3, -1, 2, 2, true, true}, Case{4, -1, 2, 3, true, true},
        // The command line's level with its own settings, whatever is stored.
        Case{0, 2, 2, 2, true, true}, Case{4, 0, 0, 0, false, false}, Case{9, 1, 1, 1, true, true}}) {
    engine::World w;
    w.prefs().SetInt(SettingsPanel::kPrefsQuality, c.stored);
    w.quality().forcedLevel = c.forced;
    SettingsPanel::SetQualityParameters();
    EXPECT_EQ(w.quality().level, c.level) << c.stored << " " << c.forced;
    EXPECT_EQ(w.quality().shadows, c.shadows) << c.stored << " " << c.forced;
    EXPECT_EQ(w.quality().shadowResolution, c.resolution) << c.stored << " " << c.forced;
    EXPECT_EQ(w.quality().antiAliasing, c.antiAliasing) << c.stored << " " << c.forced;
  }
}

// The button counts on from the stored step, not from the forced level: stored 0 with forced 2
// becomes step 1, which maps to engine level 1.
TEST_F(MainScene, TheQualityButtonEndsACommandLineOverride) {
  w.prefs().SetInt(SettingsPanel::kPrefsQuality, 0);
  w.quality().forcedLevel = 2;
  // The scene already applied its quality during SetUp, before these two values were set, so they
  // need a second application to take effect.
  SettingsPanel::SetQualityParameters();
  EXPECT_EQ(w.quality().level, 2);
  OpenSettings();
  ASSERT_TRUE(Click(w, "UI/settings panel/Window/qualityButton"));
  EXPECT_EQ(w.quality().forcedLevel, -1);
  EXPECT_EQ(SettingsPanel::Quality(), 1);
  EXPECT_EQ(w.quality().level, 1) << "the player's step now applies";
}

TEST_F(MainScene, VolumeStepsPersistAndDesktopControlsShowOnlyInAWindow) {
  const std::string b = "UI/settings panel/Window/";
  OpenSettings();
  EXPECT_FALSE(Active(w, b + "quitButton")) << "no window, no quit or fullscreen";
  EXPECT_FALSE(Active(w, b + "fullscreenButton"));
  // Each press takes off a tenth, and an unset volume counts as full, so three presses lead from
  // 1.0 to 0.7. The fallback of -1 in the next check would expose a value that was applied but not
  // stored.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Click(w, b + "volume/down"));
  EXPECT_FLOAT_EQ(w.prefs().GetFloat(SettingsPanel::kPrefsVolume, -1), 0.7f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.7f);
  EXPECT_EQ(w.FindByPath(b + "volume/value")->GetComponent<engine::Text>()->text(), "VOLUME 70%");
  // Three presses are enough to get from 0.7 back to 1.0. The other nine are still delivered and
  // must leave the volume at the top.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(Click(w, b + "volume/up"));
  EXPECT_FLOAT_EQ(SettingsPanel::Volume(), 1.0f) << "full volume is the top";

  // The panel is already open at this point, so Refresh is what makes it look at the window flag
  // again and bring in the two desktop rows.
  w.application().desktopWindow = true;
  Settings()->Refresh();
  EXPECT_TRUE(Active(w, b + "quitButton"));
  ASSERT_TRUE(Click(w, b + "fullscreenButton"));
  // The two buttons raise request flags on the application, which lets the test press quit and
  // carry on to read the result.
  EXPECT_TRUE(w.application().fullscreenToggleRequested);
  ASSERT_TRUE(Click(w, b + "quitButton"));
  EXPECT_TRUE(w.application().quitRequested);
}

TEST_F(MainScene, TheWindowFitsTheRowsShownAndKeepsItsTop) {
  engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
  // The cast gives null if the window has a plain transform, and the size and anchor arithmetic
  // below needs a RectTransform.
  auto* box = dynamic_cast<engine::RectTransform*>(&w.FindByPath("UI/settings panel/Window")->transform());
  ASSERT_NE(box, nullptr);
  // The measurements of one layout: the window's top edge, its height, and the bottom edge of its
  // lowest active row.
  struct Fit {
    float top, height, lowestRow;
  };
  // The top edge is the centre plus half the height: centre 0 and height 400 give 200. Rows lie at
  // negative y below the window's top, so a row at -300 with height 80 ends at -340, and the
  // window must then be 340 plus the margin high. Hidden rows are skipped because they take no
  // space.
  auto measure = [&] {
    Fit f{box->anchoredPosition().y + box->sizeDelta().y / 2, box->sizeDelta().y, 0};
    for (engine::Transform* c : box->children()) {
      auto* row = dynamic_cast<engine::RectTransform*>(c);
      if (row && row->gameObject().activeSelf())
        f.lowestRow = std::min(f.lowestRow, row->anchoredPosition().y - row->sizeDelta().y / 2);
    }
    return f;
  };
  OpenSettings();  // a phone: no fullscreen or quit row
  const Fit phone = measure();
  w.application().desktopWindow = true;
  Settings()->Refresh();
  const Fit desktop = measure();
  FirebaseRemoteConfig::SetOverride(SettingsPanel::kRemoteAdditionalParameters, "true");
  Settings()->Refresh();
  const Fit extra = measure();
  for (const Fit& f : {phone, desktop, extra}) {
    EXPECT_FLOAT_EQ(f.top, phone.top) << "the box grows downward only";
    EXPECT_FLOAT_EQ(f.height, SettingsPanel::kWindowMargin - f.lowestRow) << "no empty lower half";
  }
  // The strict order proves that rows really were added at each stage. Without it, three identical
  // windows would also pass the checks in the loop.
  EXPECT_LT(phone.height, desktop.height);
  EXPECT_LT(desktop.height, extra.height);
}

// Needs neither scene nor panel: the static call carries the stored 0.4 from prefs to the audio
// listener.
TEST(SettingsVolume, TheStoredVolumeIsAppliedAtStart) {
  engine::World w;
  w.prefs().SetFloat(SettingsPanel::kPrefsVolume, 0.4f);
  SettingsPanel::ApplyStoredSettings();
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.4f);
}

// Nothing is stored or called here, so the values can come from nowhere but the scene start in
// SetUp.
TEST_F(MainScene, GameManagerAppliesTheStoredQualityAtStart) {
  EXPECT_TRUE(w.quality().shadows);
  EXPECT_EQ(w.quality().shadowResolution, 1) << "default level 2";
}

// Step 4 wraps round to 0 and step 2 moves on to 3. The stored 7 also ends at 3, whether it is
// read as the default 2 or wrapped by five after adding 1, so that row fixes the result and not
// the route.
TEST_F(MainScene, QualityButtonCyclesAndShowsOneImage) {
  struct Case {
    int from, to;
  };
  for (Case c : {Case{4, 0}, Case{2, 3}, Case{7, 3}}) {
    w.prefs().SetInt(SettingsPanel::kPrefsQuality, c.from);
    OpenSettings();
    ASSERT_TRUE(Click(w, "UI/settings panel/Window/qualityButton")) << c.from;
    EXPECT_EQ(SettingsPanel::Quality(), c.to) << c.from;
    EXPECT_EQ(w.quality().shadows, c.to != 0) << c.from;
    // Checks the five images together, so one left active from the previous step fails as surely
    // as a missing one.
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Active(w, "UI/settings panel/Window/qualityButton/q" + std::to_string(i)), i == c.to)
          << c.from;
  }
}

// Both switches store 5 for on and 0 for off. The fallback of -1 keeps a key that was not written
// apart from a stored off.
TEST_F(MainScene, SoundAndVibrationSwitchesPersistAndShowTheirState) {
  OpenSettings();
  const std::string b = "UI/settings panel/Window/";
  EXPECT_TRUE(Active(w, b + "audioButton/on"));
  EXPECT_FALSE(Active(w, b + "audioButton/off"));
  ASSERT_TRUE(Click(w, b + "audioButton"));
  EXPECT_EQ(w.prefs().GetInt(AudioManager::kPrefsSoundsOn, -1), 0);
  // Switching sound off pauses the listener as well as storing the choice, so the change is heard
  // at once.
  EXPECT_TRUE(engine::AudioListener::pause());
  EXPECT_TRUE(Active(w, b + "audioButton/off"));
  ASSERT_TRUE(Click(w, b + "audioButton"));
  EXPECT_EQ(w.prefs().GetInt(AudioManager::kPrefsSoundsOn, -1), 5);
  EXPECT_FALSE(engine::AudioListener::pause());

  ASSERT_TRUE(Click(w, b + "vibrationButton"));
  EXPECT_EQ(w.prefs().GetInt(Vibration::kPrefsVibrationState, -1), 0);
  EXPECT_TRUE(Active(w, b + "vibrationButton/off"));
  EXPECT_FALSE(Active(w, b + "vibrationButton/on"));
  ASSERT_TRUE(Click(w, b + "vibrationButton"));
  EXPECT_EQ(w.prefs().GetInt(Vibration::kPrefsVibrationState, -1), 5);
  EXPECT_TRUE(Active(w, b + "vibrationButton/on"));
}

TEST_F(MainScene, ConsentButtonShowsTheAnswerAndChangesItBothWays) {
  OpenSettings();
  const std::string button = "UI/settings panel/Window/consentsButton";
  // Looks the text up anew on each call, so it reads the label as it stands after the latest
  // answer.
  auto label = [&] { return w.FindByPath(button)->GetComponentInChildren<engine::Text>(true)->text(); };
  EXPECT_EQ(label(), "CONSENT: ON");
  EXPECT_TRUE(engine::Analytics::consent());
  // Consent starts as given, from SetUp, so this order covers on to off, off to on, and on to off
  // again. The six frames after each click give the dialog time to appear and the answer time to
  // reach the label.
  for (const char* answer : {"Decline", "Accept", "Decline"}) {
    ASSERT_TRUE(Click(w, button));
    Seconds(w, 0.1);
    ASSERT_TRUE(Active(w, "Kordex/KitOverlay/Consent")) << answer;
    ASSERT_TRUE(Click(w, std::string("Kordex/KitOverlay/Consent/Box/") + answer));
    Seconds(w, 0.1);
    // The conversion to std::string compares the characters; two plain char pointers would be
    // compared by address.
    const bool accepted = std::string(answer) == "Accept";
    EXPECT_EQ(engine::Analytics::consent(), accepted) << answer;
    EXPECT_EQ(label(), accepted ? "CONSENT: ON" : "CONSENT: OFF");
    EXPECT_EQ(w.prefs().GetInt("Kordex_CONSENT_0", -1), accepted ? 1 : 0);
  }
}

TEST_F(MainScene, AdditionalParametersOnlyForTheRemoteTextTrue) {
  engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
  // The text has to be exactly "true"; "1" and "yes" do not count. It comes last so that the loop
  // ends with the extra rows on screen for the clicks that follow.
  for (const char* v : {"false", "1", "yes", "true"}) {
    FirebaseRemoteConfig::SetOverride(SettingsPanel::kRemoteAdditionalParameters, v);
    OpenSettings();
    EXPECT_EQ(Active(w, "UI/settings panel/Window/additionalParameters"), std::string(v) == "true") << v;
  }
  ASSERT_TRUE(Click(w, "UI/settings panel/Window/additionalParameters/uiButton"));
  EXPECT_FALSE(AdditionalSettings::GamePlayUIEnable());
  // Gives the clear button a key to remove. The check is on the key's presence, so resetting the
  // level to a default value would not pass.
  w.prefs().SetInt(Upgrades::kPrefsLevel, 9);
  ASSERT_TRUE(Click(w, "UI/settings panel/Window/additionalParameters/clearAllButton"));
  EXPECT_FALSE(w.prefs().HasKey(Upgrades::kPrefsLevel));
}

TEST_F(MainScene, BackOpensSettingsFromTheStartScreenAndStepsBack) {
  ASSERT_NE(Top(), nullptr);
  ASSERT_EQ(Top()->key, "game panel");
  // On the start screen Back opens settings, and on settings it returns to the game panel. Each
  // press is followed by three frames before the stack is read.
  w.input().PressBack();
  Seconds(w, 0.05);
  ASSERT_NE(Top(), nullptr);
  EXPECT_EQ(Top()->key, "settings panel");
  EXPECT_TRUE(Settings()->isShowed);
  w.input().PressBack();
  Seconds(w, 0.05);
  EXPECT_EQ(Top()->key, "game panel");
  EXPECT_FALSE(Settings()->isShowed);
}

// The offer rules, on a fresh install unless the case says otherwise.
TEST(RateMeRules, WhenTheOfferIsMade) {
  struct Case {
    const char* name;
    // The values stored under the three RateMe keys before the rule is asked. 0 means not set and
    // 5 means set; for the reminder, 1000 means it has been used.
    int close, showed, later;
    bool won;
    int level, winnings;
    const char* remoteLevel;  // "" = absent
    const char* till;
    const char* version;
    bool shows;
  };
  // A first offer needs a won run and level 6, or the remote level if one is given; a reminder
  // needs level 12 and 12 wins. Closing rules out both. Versions are compared character by
  // character: "1.10" sorts before "1.9" because '1' is less than '9', so that row still gets its
  // offer.
  const Case cases[] = {
      {"first at level 6", 0, 0, 0, true, 6, 1, "", "1.2.0", "1.2.0", true},
      {"below level 6", 0, 0, 0, true, 5, 1, "", "1.2.0", "1.2.0", false},
      {"lost run", 0, 0, 0, false, 8, 1, "", "1.2.0", "1.2.0", false},
      {"remote level", 0, 0, 0, true, 6, 1, "9", "1.2.0", "1.2.0", false},
      {"default gate 0.0.0", 0, 0, 0, true, 6, 1, "", "", "1.2.0", false},
      {"newer version", 0, 0, 0, true, 6, 1, "", "1.2.0", "1.3.0", false},
      {"compared as text", 0, 0, 0, true, 6, 1, "", "1.9", "1.10", true},
      {"closed", 5, 0, 0, true, 20, 20, "", "9", "1.0", false},
      {"shown, no later", 0, 5, 0, true, 20, 20, "", "9", "1.0", false},
      {"reminder waits for level 12", 0, 5, 5, true, 11, 20, "", "9", "1.0", false},
      {"reminder waits for 12 wins", 0, 5, 5, true, 12, 11, "", "9", "1.0", false},
      {"reminder", 0, 5, 5, true, 12, 12, "", "9", "1.0", true},
      {"reminder used", 0, 5, 1000, true, 20, 20, "", "9", "1.0", false},
  };
  for (const Case& c : cases) {
    // Each row needs its own world and config. The row "compared as text" expects an offer at
    // level 6, so the remote level 9 set for an earlier row must be gone by then.
    engine::World w;
    engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
    // Tests the first character, so an empty string sets no override and the code's own default
    // applies. The gate version below works the same way.
    if (*c.remoteLevel) FirebaseRemoteConfig::SetOverride(RateMe::kRemoteShowAfterWinnings, c.remoteLevel);
    if (*c.till) FirebaseRemoteConfig::SetOverride(RateMe::kRemoteShowTillVersion, c.till);
    w.application().version = c.version;
    w.prefs().SetInt(RateMe::kPrefsClose, c.close);
    w.prefs().SetInt(RateMe::kPrefsShowed, c.showed);
    w.prefs().SetInt(RateMe::kPrefsShowLater, c.later);
    GameManager::shared.LastGameWon = c.won;
    Upgrades::SetLevel(c.level);
    GameManager::SetWinningsCounter(c.winnings);
    EXPECT_EQ(RateMe::ShouldShow(), c.shows) << c.name;
  }
}

TEST_F(MainScene, RateMeKeysAcrossShowLaterCloseAndReturnFromStore) {
  engine::Prefs& p = w.prefs();
  auto open = [&] {
    PanelManager::HidePanels();
    Rate()->Show();
    Seconds(w, 0.3);
  };
  open();
  // Showing the panel is enough to mark it as shown, before any button is pressed.
  EXPECT_EQ(p.GetInt(RateMe::kPrefsShowed, 0), 5);
  EXPECT_EQ(w.FindByPath("UI/rate me/container")->transform().localScale().x, 1);
  ASSERT_TRUE(Click(w, "UI/rate me/container/laterButton"));
  EXPECT_EQ(p.GetInt(RateMe::kPrefsShowLater, 0), 5);
  EXPECT_EQ(p.GetInt(RateMe::kPrefsClose, 0), 0) << "later keeps future offers";
  Seconds(w, 0.3);
  EXPECT_FALSE(Active(w, "UI/rate me"));

  open();
  // Opening while a reminder is pending turns the 5 into 1000. Pressing Later again must not turn
  // it back to 5, or the reminders would not end.
  EXPECT_EQ(p.GetInt(RateMe::kPrefsShowLater, 0), 1000) << "the reminder is used up";
  ASSERT_TRUE(Click(w, "UI/rate me/container/laterButton"));
  EXPECT_EQ(p.GetInt(RateMe::kPrefsShowLater, 0), 1000);

  open();
  ASSERT_TRUE(Click(w, "UI/rate me/container/rateButton"));
  ASSERT_NE(engine::Platform::Current().fakeUrlOpener(), nullptr);
  // Comparing the whole list also proves that the two Later presses opened nothing.
  EXPECT_EQ(engine::Platform::Current().fakeUrlOpener()->opened,
            std::vector<std::string>{"market://details?id=com.torbakk.truck"});
  EXPECT_EQ(p.GetInt(RateMe::kPrefsClose, 0), 0);
  // Stands for the trip to the store. The close flag is still 0 after the press itself and becomes
  // 5 when the application resumes.
  w.SetApplicationPaused(true);
  w.SetApplicationPaused(false);
  Seconds(w, 0.05);
  EXPECT_EQ(p.GetInt(RateMe::kPrefsClose, 0), 5) << "back from the store counts as closed";
  EXPECT_FALSE(Rate()->isShowed);
  EXPECT_FALSE(RateMe::ShouldShow());
}

// A player at level 12 with 12 wins: "Later" goes back to the game panel, which must not offer the
// reminder straight away; the next won run may.
TEST_F(MainScene, RateMeLaterWaitsForTheNextWin) {
  // A gate high enough that the version rule does not stop the offer, leaving wins and level to
  // decide.
  FirebaseRemoteConfig::SetOverride(RateMe::kRemoteShowTillVersion, "99.0.0");
  Upgrades::SetLevel(12);
  GameManager::SetWinningsCounter(12);
  GameManager::shared.LastGameWon = true;
  ASSERT_TRUE(RateMe::TryShowRateMe());
  Seconds(w, 0.5);
  ASSERT_TRUE(Active(w, "UI/rate me")) << "the first offer";
  ASSERT_TRUE(Click(w, "UI/rate me/container/laterButton"));
  // A full second gives the returning game panel time to make an offer. Level 12 with 12 wins
  // already meets the reminder's thresholds, so something besides them has to hold it back.
  Seconds(w, 1);
  EXPECT_FALSE(Active(w, "UI/rate me")) << "later came at once";
  EXPECT_FALSE(RateMe::ShouldShow());
  // The counter going from 12 to 13 is the one thing changed here; level and last result stay the
  // same, so it alone releases the reminder.
  GameManager::SetWinningsCounter(13);
  EXPECT_TRUE(RateMe::ShouldShow()) << "a won run later the reminder may come";
}

TEST_F(MainScene, RateMeCloseButtonEndsOffers) {
  Rate()->Show();
  Seconds(w, 0.3);
  ASSERT_TRUE(Click(w, "UI/rate me/container/closeButton"));
  // The close button stores its flag on the press, unlike the rate button, which waits for the
  // return from the store.
  EXPECT_EQ(w.prefs().GetInt(RateMe::kPrefsClose, 0), 5);
}

TEST_F(MainScene, TutorialPagesFreezeTheTruckUntilTheLastPageCloses) {
  Vehicle* v = Vehicle::Ins();
  ASSERT_NE(v, nullptr);
  PanelManager::Show("tutorial panel", 0.1f);
  Seconds(w, 0.15);
  EXPECT_TRUE(TutorialPanel::shared.isTutorialShowed);
  EXPECT_TRUE(v->pauseVehicle);
  EXPECT_TRUE(Active(w, "UI/tutorial panel/panel1"));
  EXPECT_FALSE(Active(w, "UI/tutorial panel/panel2"));

  // At most 0.15 s have passed since the page came up, so this press falls within the 0.3 s. The
  // 18 frames stepped next carry the page past that limit, and the same press then works.
  ASSERT_TRUE(Click(w, "UI/tutorial panel/panel1/nextButton"));
  EXPECT_TRUE(Active(w, "UI/tutorial panel/panel1")) << "presses in the first 0.3 s are ignored";
  Seconds(w, 0.3);
  ASSERT_TRUE(Click(w, "UI/tutorial panel/panel1/nextButton"));
  EXPECT_TRUE(Active(w, "UI/tutorial panel/panel2"));
  EXPECT_EQ(v->startPosition, v->transform().position());
  Seconds(w, 0.5);
  EXPECT_FALSE(Active(w, "UI/tutorial panel/panel1"));
  // Page 2 has been up for 0.5 s, so the press counts. The tutorial flag must still be set 0.3 s
  // later and be cleared by 0.6 s, along with the truck's pause, which ties the release to the end
  // of the page's exit.
  ASSERT_TRUE(Click(w, "UI/tutorial panel/panel2/nextButton"));
  Seconds(w, 0.3);
  EXPECT_TRUE(TutorialPanel::shared.isTutorialShowed) << "page 2 is still leaving";
  Seconds(w, 0.3);
  EXPECT_FALSE(TutorialPanel::shared.isTutorialShowed);
  EXPECT_FALSE(v->pauseVehicle);
  EXPECT_FALSE(Active(w, "UI/tutorial panel"));
}

}  // namespace
