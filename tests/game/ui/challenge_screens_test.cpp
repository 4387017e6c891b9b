// The challenge mode's world and level screens, its start-screen button and the way back to the
// normal levels, on the shipped main scene.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/platform/analytics.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/pm.h"
#include "game/kit/firebase_remote_config.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/levels_manager.h"
#include "game/ui/back_control.h"
#include "game/ui/challange_beat_time_button.h"
#include "game/ui/challenge_button_ui.h"
#include "game/ui/choose_world_panel.h"
#include "game/ui/game_panel.h"
#include "game/ui/level_ui.h"
#include "game/ui/world_ui.h"
#include "tests/support/game_scene.h"

using namespace game;
using testsupport::Frames;

namespace {

// This is a full path into the scene tree, while the world panel below is named by its bare panel
// name; checks on objects inside that panel spell out "UI/choose world panel/..." instead.
constexpr const char* kChallengeButton = "UI/game panel/ChallengeButton";
constexpr const char* kWorldPanel = "choose world panel";

// Each test starts from a loaded game whose stored progress was written first. Tests then change
// prefs or the level catalogue and open the panel again to see the change.
struct ChallengeScreens : ::testing::Test {
  testsupport::ShippedGame g;

  void SetUp() override {
    // Past the tutorial, far enough for the challenge mode.
    g.w.prefs().SetInt("TutorialSteps", 4);
    // 15 is the lowest level at which the button opens by default, as the button cases further
    // down show. It is also the level that leaving the challenge mode must bring back.
    g.w.prefs().SetInt(Upgrades::kPrefsLevel, 15);
    // Loading comes last, so the scene starts with the stored progress already in place.
    g.Load();
  }
  // The cast yields null if the panel found has another type, and the tests use the result without
  // checking it.
  ChooseWorldPanel* Panel() { return dynamic_cast<ChooseWorldPanel*>(g.P(kWorldPanel)); }
  // A world of `count` levels in place of the shipped catalogue's.
  void FiveWinterLevels(int count = 5) {
    // Ids start at 101 and level indices at 0, so the default world holds ids 101 to 105 at
    // indices 0 to 4. Tile numbers start at 1: tile 3 is id 103 at index 2.
    std::vector<LevesParameters> levels;
    for (int i = 0; i < count; ++i) {
      LevesParameters p;
      p.type = LevelType::winter;
      p.id = 101 + i;
      p.lvl = i;
      // Three different times let a test tell which one a tile shows. Tiles without a record are
      // expected to show the middle one, 70 s, as "01:10:00".
      p.bestTime = {60, 70, 80};
      levels.push_back(p);
    }
    LevelsManager::Ins()->levels = levels;
    // The amount is kept equal to the size of the new list, so code that reads either one sees the
    // same number of levels.
    LevelsManager::shared.LevelsAmount = count;
    // A failed assertion here leaves just this helper; the calling test carries on with its next
    // line.
    ASSERT_TRUE(g.Press(kChallengeButton));
  }
  // Stores a record as the game keeps it: a flag with the value 5 and the time in seconds, both
  // under keys that end in the level's id. It refreshes nothing on screen, so call it before the
  // list or the world panel is opened.
  void Beat(int id, float seconds) {
    g.w.prefs().SetInt(ChallengeModeManager::kPrefsLevelIsTimeBeaten + std::to_string(id), 5);
    g.w.prefs().SetFloat(ChallengeModeManager::kPrefsLevelBestTime + std::to_string(id), seconds);
  }
  // Looks the tile up by its number from 1, whichever world is open. The number is neither the
  // level's id nor its index in the game.
  LevelUI* Tile(int n) { return g.Get<LevelUI>("LevelUI:Level " + std::to_string(n)); }
  std::string Line(int n) { return Tile(n)->informationText->text(); }
  // Reads the padlock's own active flag, so the tile must exist when this is called.
  bool Locked(int n) { return Tile(n)->padlock->activeSelf(); }
};

TEST_F(ChallengeScreens, TilesAfterTwoBeatenLevelsOpenTheThirdAndLockTheRest) {
  FiveWinterLevels();
  Beat(101, 61.5f);
  Beat(102, 66);
  // The list is opened after both records are stored, because its tiles are to reflect them.
  Panel()->OpenWorld(LevelType::winter);
  Frames(g.w, 20);

  struct Row {
    int n;
    const char* line;
    // One flag covers the whole beaten look: orange background and time colour, trophy shown and
    // blue background hidden.
    bool orange, locked;
    const char* time;
  };
  // Times read as minutes, seconds and hundredths: 61.5 s is "01:01:50" and 66 s is "01:06:00".
  // Level 3 is open because level 2 is beaten; 4 and 5 stay locked because the level before them
  // is not.
  const Row rows[] = {{1, "YOU MADE IT!", true, false, "01:01:50"},
                      {2, "YOU MADE IT!", true, false, "01:06:00"},
                      {3, "BEAT THIS TIME:", false, false, "01:10:00"},
                      {4, "BEST TIME:", false, true, "01:10:00"},
                      {5, "BEST TIME:", false, true, "01:10:00"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    LevelUI* t = Tile(r.n);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->numberText->text(), std::to_string(r.n));
    EXPECT_EQ(Line(r.n), r.line);
    EXPECT_EQ(t->time->text(), r.time);
    EXPECT_EQ(t->orangeBackground->gameObject().activeSelf(), r.orange);
    EXPECT_EQ(t->trophy->activeSelf(), r.orange);
    EXPECT_EQ(t->blueBackground->gameObject().activeSelf(), !r.orange);
    // Comparing the equality with the flag checks both directions: beaten tiles have the orange
    // time and the others must not.
    EXPECT_EQ(t->time->color() == t->orange, r.orange);
    EXPECT_EQ(Locked(r.n), r.locked);
    EXPECT_EQ(t->lvl, r.n - 1);
  }
  // The mark moves up with the level's place in the whole game: 5 levels over 3 marks.
  const int marks[] = {0, 0, 1, 1, 2};
  // The expected marks equal index * 3 / 5 in whole numbers: 0, 0, 1, 1, 2 for indices 0 to 4.
  // Checking all three marks of a tile makes sure that exactly one is on.
  for (int n = 1; n <= 5; ++n)
    for (int m = 0; m < 3; ++m) EXPECT_EQ(Tile(n)->diffucult[m]->activeSelf(), m == marks[n - 1]) << n;
  EXPECT_EQ(Panel()->locationText->text(), "winter");
}

TEST_F(ChallengeScreens, AVideoOpensOnlyTheWaitingTileAndNotTheLevelsAfterIt) {
  FiveWinterLevels();
  Panel()->OpenWorld(LevelType::winter);
  Frames(g.w, 20);
  ASSERT_TRUE(Locked(3));
  // Pressing a locked tile asks for its video; a fail leaves everything locked.
  Tile(3)->ButtonAnim();
  // The press leaves the id of the waiting level in shared state, here 103 for tile 3. The answer
  // of the video carries just a placement, so this id decides which tile opens.
  EXPECT_EQ(LevelUI::shared.OpenWorldLvIDlToUnlock, 103);
  // Neither a failed video nor a watched one from another placement may open the tile. The failure
  // must also leave the request waiting, since the next step succeeds without a second press.
  PM::VideoFail.Invoke(VIDEO::OPEN_WORLD_UNLOCK_LEVEL);
  PM::VideoWatched.Invoke(VIDEO::ENGINE);
  EXPECT_TRUE(Locked(3));

  PM::VideoWatched.Invoke(VIDEO::OPEN_WORLD_UNLOCK_LEVEL);
  EXPECT_FALSE(Locked(3));
  EXPECT_TRUE(Locked(2)) << "only the tile that asked opens";
  // The unlock is stored under a key of its own, apart from the beaten flag, which is how the list
  // can later tell a level opened by video from a beaten one.
  EXPECT_EQ(g.w.prefs().GetInt("Open_World_Challenge_Mode_Lvl_103", 0), 5);
  // -1 means that no tile is waiting for a video.
  EXPECT_EQ(LevelUI::shared.OpenWorldLvIDlToUnlock, -1);
  // Counting over the whole run shows that the failed video and the one from the other placement
  // sent no unlock event.
  int events = 0;
  for (const auto& e : g.w.Get<engine::Analytics>().sent())
    if (e.name == "a_world_level_unlocked_video") {
      ++events;
      EXPECT_EQ(e.parameters.at(0).first, "id");
      // std::get throws if the parameter holds another type, so this checks that the id is sent as
      // a 32-bit integer as well as its value.
      EXPECT_EQ(std::get<std::int32_t>(e.parameters.at(0).second), 103);
    }
  EXPECT_EQ(events, 1);

  // Reopened, the video-opened level stays open but does not open the one after it.
  Panel()->OpenWorld(LevelType::winter);
  Frames(g.w, 20);
  EXPECT_FALSE(Locked(3));
  // The line stays "BEST TIME:" rather than "BEAT THIS TIME:", because that prompt belongs to the
  // next level in order, which is still level 1.
  EXPECT_EQ(Line(3), "BEST TIME:");
  EXPECT_TRUE(Locked(4));
  EXPECT_FALSE(Locked(1));
}

TEST_F(ChallengeScreens, WorldTilesComeFromTheCatalogueWithTheirBeatenCounts) {
  // The expected worlds are derived from the loaded catalogue, so the test follows the catalogue's
  // contents instead of a fixed list.
  const auto worlds = ChooseWorldPanel::CatalogueWorlds(LevelsManager::Ins()->levels);
  ASSERT_FALSE(worlds.empty());
  // Every world of the sea level beaten: the trophy shows there and nowhere else.
  for (const auto& p : LevelsManager::Ins()->levels)
    if (p.type == LevelType::sea) Beat(p.id, 50);
  ASSERT_TRUE(g.Press(kChallengeButton));
  ASSERT_TRUE(g.Shown(kWorldPanel));
  std::set<std::string> pictures;
  for (LevelType t : worlds) {
    SCOPED_TRACE(LevelTypeName(t));
    WorldUI* tile = g.Get<WorldUI>(std::string("WorldUI:") + LevelTypeName(t));
    ASSERT_NE(tile, nullptr);
    const int all = ChallengeModeManager::Ins()->GetLevelsAmount(t);
    const bool sea = t == LevelType::sea;
    // Progress reads as beaten over total. The sea world shows its full count on both sides and
    // the other worlds start with 0.
    EXPECT_EQ(tile->progressText->text(), std::to_string(sea ? all : 0) + "/" + std::to_string(all));
    EXPECT_EQ(tile->trophy->activeSelf(), sea);
    EXPECT_EQ(tile->allUnlocked->activeSelf(), sea);
    EXPECT_EQ(tile->noAllUnlocked->activeSelf(), !sea);
    EXPECT_EQ(tile->nameText->text(), ChooseWorldPanel::LocationText(t));
    ASSERT_NE(tile->picture.get(), nullptr);
    // Inserting into the set reports false for a sprite that is already there, so two worlds
    // sharing a picture fail here.
    EXPECT_TRUE(pictures.insert(tile->picture->sprite()).second) << "each world shows its own picture";
  }
  // A world tile opens its list; the level view's back control returns to the worlds, the next
  // back control to the start screen.
  ASSERT_TRUE(g.Press("WorldUI:city"));
  EXPECT_TRUE(Panel()->LevelsOpen());
  EXPECT_EQ(Panel()->locationText->text(), "city");
  EXPECT_FALSE(Panel()->worlds->gameObject().activeSelf());
  BackControl::Back();
  Frames(g.w, 20);
  // The first back step closes just the level list. The panel itself stays up with its worlds
  // view, and a second step is needed to leave it.
  EXPECT_FALSE(Panel()->LevelsOpen());
  EXPECT_TRUE(Panel()->worlds->gameObject().activeSelf());
  EXPECT_FALSE(Panel()->levels->gameObject().activeSelf());
  BackControl::Back();
  Frames(g.w, 20);
  EXPECT_TRUE(g.Shown("game panel"));
  EXPECT_FALSE(g.Shown(kWorldPanel));
}

// Two names differ from their enumerators, "country side" and "mountains". Highway and none have
// no location text of their own and fall back to "level".
TEST_F(ChallengeScreens, LocationNames) {
  const std::pair<LevelType, const char*> rows[] = {{LevelType::countryside, "country side"},
                                                    {LevelType::city, "city"},
                                                    {LevelType::winter, "winter"},
                                                    {LevelType::mountain, "mountains"},
                                                    {LevelType::desert, "desert"},
                                                    {LevelType::sea, "sea"},
                                                    {LevelType::highway, "level"},
                                                    {LevelType::none, "level"}};
  for (auto [t, name] : rows) EXPECT_EQ(ChooseWorldPanel::LocationText(t), name);
}

TEST_F(ChallengeScreens, ALevelTileStartsAChallengeRunAndNormalModeRestoresTheLevelOfEntry) {
  ASSERT_TRUE(g.Press(kChallengeButton));
  ASSERT_TRUE(g.Press("WorldUI:city"));
  ASSERT_TRUE(g.Press("LevelUI:Level 1", 60));
  EXPECT_TRUE(GameManager::OpenWorldChallenge());
  // Entering a challenge moves the current level to the chosen one and keeps the old level apart
  // as the one to return to.
  EXPECT_EQ(Upgrades::NormalModeLevel(), 15);
  // Three numbers name this level: tile 1, index 6 in the game and, in the record stored further
  // down, id 4. They must not be swapped for one another.
  EXPECT_EQ(Upgrades::Level(), 6) << "city's first level";
  EXPECT_EQ(ChooseWorldPanel::shared.challangeID, 1);
  Frames(g.w, 30);
  ASSERT_TRUE(g.Shown("game panel"));
  EXPECT_EQ(g.Get<engine::Text>("UI/game panel/ChallengeText")->text(), "Challenge 1");
  EXPECT_TRUE(g.Active("UI/game panel/TimeBox"));
  EXPECT_FALSE(g.Active("UI/game panel/LevelText"));

  // A second challenge level keeps the level remembered on entry.
  ASSERT_TRUE(g.Press(kChallengeButton));
  EXPECT_TRUE(g.Active("UI/choose world panel/Content/BackToNormalMode")) << "shown only in challenge mode";
  ASSERT_TRUE(g.Press("WorldUI:city"));
  Beat(4, 50);  // the first city level beaten opens the second
  // Opening the list again makes it read the record just stored; without that, tile 2 would not be
  // open for the press below.
  Panel()->OpenWorld(LevelType::city);
  Frames(g.w, 20);
  ASSERT_TRUE(g.Press("LevelUI:Level 2", 60));
  EXPECT_EQ(Upgrades::Level(), 7);
  // Had the second entry overwritten this with the current level, leaving the mode would end on
  // city's level 6 instead of 15.
  EXPECT_EQ(Upgrades::NormalModeLevel(), 15);
  Frames(g.w, 30);
  EXPECT_EQ(g.Get<engine::Text>("UI/game panel/ChallengeText")->text(), "Challenge 2");

  ASSERT_TRUE(g.Press(kChallengeButton));
  ASSERT_TRUE(g.Press("UI/choose world panel/Content/BackToNormalMode", 60));
  EXPECT_FALSE(GameManager::OpenWorldChallenge());
  EXPECT_EQ(Upgrades::Level(), 15);
  Frames(g.w, 30);
  // The label counts from 1 while the stored level counts from 0, so level 15 reads "LEVEL 16".
  EXPECT_EQ(g.Get<engine::Text>("UI/game panel/LevelText")->text(), "LEVEL 16");
  EXPECT_FALSE(g.Active("UI/choose world panel/Content/BackToNormalMode"));
}

// An old store can hold a beaten level without its time: no time is shown rather than 30 minutes.
TEST_F(ChallengeScreens, ABeatenLevelWithoutABestTimeShowsNoTime) {
  // Writes the flag alone, where Beat would also store a time. Id 4 is city's first level, shown
  // as tile 1.
  g.w.prefs().SetInt(ChallengeModeManager::kPrefsLevelIsTimeBeaten + std::string("4"), 5);
  ASSERT_TRUE(g.Press(kChallengeButton));
  ASSERT_TRUE(g.Press("WorldUI:city"));
  Frames(g.w, 20);
  ASSERT_NE(Tile(1), nullptr);
  EXPECT_EQ(Tile(1)->time->text(), "--:--:--");
  EXPECT_NE(Tile(2)->time->text(), "--:--:--") << "the next level has its reference time";
  ASSERT_TRUE(g.Press("LevelUI:Level 1", 60));
  Frames(g.w, 30);
  ASSERT_TRUE(g.Shown("game panel"));
  EXPECT_EQ(GamePanel::Instance()->timeToBeatText->text(), "time to beat: --:--:--");
}

TEST_F(ChallengeScreens, ABeatenTimeReturnsIntoTheSameWorldsList) {
  // Sets the state that a beaten challenge time leaves behind and loads the scene again. Both
  // values must be in place before the load, because the new scene reads them to choose its first
  // screen.
  ChooseWorldPanel::shared.lastLevelType = LevelType::mountain;
  GameManager::shared.openOpenChallengePanel = true;
  g.Load();
  Frames(g.w, 20);
  ASSERT_TRUE(g.Shown(kWorldPanel));
  EXPECT_TRUE(Panel()->LevelsOpen());
  EXPECT_EQ(Panel()->locationText->text(), "mountains");
  EXPECT_NE(Tile(1), nullptr);
  EXPECT_FALSE(ChooseWorldPanel::shared.openLastWorld) << "only the next showing opens the list";
  // The request is used up by the load; left set, it would open the list again at the following
  // one.
  EXPECT_FALSE(GameManager::shared.openOpenChallengePanel);

  // The list is the scene's first and only screen; the back control still leads out of it.
  BackControl::Back();
  Frames(g.w, 20);
  EXPECT_TRUE(g.Shown(kWorldPanel));
  EXPECT_FALSE(Panel()->LevelsOpen());
  BackControl::Back();
  Frames(g.w, 20);
  EXPECT_TRUE(g.Shown("game panel"));
  EXPECT_FALSE(g.Shown(kWorldPanel));
}

TEST_F(ChallengeScreens, ATileFurtherDownALongListIsReachedByScrolling) {
  FiveWinterLevels(16);
  // Ids 101 to 115 are beaten, so level 16 is the one waiting to be played.
  for (int id = 101; id < 116; ++id) Beat(id, 50);
  Panel()->OpenWorld(LevelType::winter);
  Frames(g.w, 20);
  ASSERT_NE(Tile(16), nullptr);
  EXPECT_EQ(Line(16), "BEAT THIS TIME:");
  // A direct click misses the tile, while the press below reaches it. This check has to come
  // first, before the press brings the tile into view.
  EXPECT_FALSE(engine::EventSystem::current().ClickPath(Tile(16)->gameObject().Path()))
      << "below the view until the list is scrolled";
  ASSERT_TRUE(g.Press("LevelUI:Level 16", 60));
  // The fixture's normal level is 15 too, so this line would hold even without a run being
  // started. The next check is the one that shows the challenge began.
  EXPECT_EQ(Upgrades::Level(), 15);
  EXPECT_TRUE(GameManager::OpenWorldChallenge());
}

struct ChallengeButtonCase {
  int level;
  bool unlockedFlag;
  int remoteThreshold;  // 0: the default
  bool open;
  const char* text;
};

// Builds its own game in the test body instead of using the fixture above, since each case needs
// its own level, flag and threshold before the scene loads.
class ChallengeButtonStates : public ::testing::TestWithParam<ChallengeButtonCase> {};

TEST_P(ChallengeButtonStates, LockedUntilTheThresholdThenOpensTheWorldList) {
  const ChallengeButtonCase c = GetParam();
  testsupport::ShippedGame g;
  g.w.prefs().SetInt("TutorialSteps", 4);
  g.w.prefs().SetInt(Upgrades::kPrefsLevel, c.level);
  // A flag stored earlier keeps the button open whatever the level: the case at level 3 is open
  // although its text still counts 12 levels.
  if (c.unlockedFlag) g.w.prefs().SetInt(ChallengeModeManager::kPrefsWorldChallengeUnlocked, 5);
  if (c.remoteThreshold)
    FirebaseRemoteConfig::SetOverride(ChallengeModeManager::kRemoteLevelsToUnlock,
                                      std::to_string(c.remoteThreshold));
  g.Load();
  auto* b = g.Get<ChallengeButtonUI>(kChallengeButton);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->padlock->activeSelf(), !c.open);
  EXPECT_EQ(b->textLocked->activeSelf(), !c.open);
  EXPECT_EQ(b->textUnlocked->activeSelf(), c.open);
  EXPECT_EQ(b->levelsToText->text(), c.text);
  EXPECT_EQ(b->gameObject().GetComponent<engine::Image>()->material(),
            c.open ? engine::UIMaterial::Normal : engine::UIMaterial::Grey);
  const engine::math::Color title = g.Get<engine::Text>(std::string(kChallengeButton) + "/Title")->color();
  EXPECT_FLOAT_EQ(title.r, c.open ? 1.0f : ChallengeButtonUI::kLockedTextDim)
      << "locked texts are dimmed grey";
  EXPECT_FLOAT_EQ(title.g, title.r);
  // Reaching the threshold also stores the flag, so a button that has opened is remembered; a
  // locked one must leave the key unwritten.
  EXPECT_EQ(g.w.prefs().GetInt(ChallengeModeManager::kPrefsWorldChallengeUnlocked, 0), c.open ? 5 : 0);
  // The press itself must succeed on a locked button too. The difference is what follows: the game
  // panel stays up instead of the world list.
  ASSERT_TRUE(g.Press(kChallengeButton));
  EXPECT_EQ(g.Shown(kWorldPanel), c.open);
  EXPECT_EQ(g.Shown("game panel"), !c.open);
}

// The number is the threshold minus the level: 15 - 12 = 3 by default, 20 - 6 = 14 and 5 - 6 = -1
// with a remote threshold. It is not clamped at 0, which goes unseen because that text belongs to
// the locked state.
INSTANTIATE_TEST_SUITE_P(Cases, ChallengeButtonStates,
                         ::testing::Values(ChallengeButtonCase{12, false, 0, false, "3 levels to"},
                                           ChallengeButtonCase{14, false, 0, false, "1 levels to"},
                                           ChallengeButtonCase{15, false, 0, true, "0 levels to"},
                                           ChallengeButtonCase{3, true, 0, true, "12 levels to"},
                                           ChallengeButtonCase{6, false, 5, true, "-1 levels to"},
                                           ChallengeButtonCase{6, false, 20, false, "14 levels to"}),
                         [](const ::testing::TestParamInfo<ChallengeButtonCase>& i) {
                           // Builds names such as "Level3Seen" and "Level6Threshold20". The
                           // threshold has to be part of the name, because two cases share level 6
                           // and GoogleTest requires unique names.
                           const ChallengeButtonCase& c = i.param;
                           return "Level" + std::to_string(c.level) + (c.unlockedFlag ? "Seen" : "") +
                                  (c.remoteThreshold ? "Threshold" + std::to_string(c.remoteThreshold) : "");
                         });

TEST(ChallangeBeatTimeButton, CountsTheTimesStillToBeat) {
  EXPECT_EQ(ChallangeBeatTimeButton::Text(0), "NEW TRUCK UNLOCKED");
  EXPECT_EQ(ChallangeBeatTimeButton::Text(13), "BEAT 13 TIMES \n TO UNLOCK NEW TRUCK!");
}

TEST_F(ChallengeScreens, TheBeatTimeButtonLeadsToTheTruckListOnceTheTruckIsEarned) {
  ASSERT_TRUE(g.Press(kChallengeButton));
  const std::string button = "UI/choose world panel/Content/Worlds/BeatTimeBox/BeatTimeButton";
  ASSERT_TRUE(g.Press(button));
  EXPECT_TRUE(g.Shown(kWorldPanel)) << "times still to beat: the button only counts";
  // No record is stored yet, so the count is the full 15 needed for the truck.
  EXPECT_EQ(g.Get<engine::Text>(button + "/Text")->text(), "BEAT 15 TIMES \n TO UNLOCK NEW TRUCK!");

  // Writes the counter of beaten records directly. 15 of 15 leaves 0 to beat, and the panel is
  // closed and opened again before the new text is read.
  g.w.prefs().SetInt(ChallengeModeManager::kPrefsAmountBeatenRecords, 15);
  BackControl::Back();
  Frames(g.w, 20);
  ASSERT_TRUE(g.Press(kChallengeButton));
  EXPECT_EQ(g.Get<engine::Text>(button + "/Text")->text(), "NEW TRUCK UNLOCKED");
  ASSERT_TRUE(g.Press(button));
  EXPECT_TRUE(g.Shown("change car panel"));
  // Once the truck is unlocked the note is gone.
  g.w.prefs().SetInt("PREFS_VEHICLE_UNLOCKED_1000", 5);
  BackControl::Back();
  Frames(g.w, 20);
  ASSERT_TRUE(g.Shown(kWorldPanel));
  EXPECT_FALSE(g.Active("UI/choose world panel/Content/Worlds/BeatTimeBox"));
}

}  // namespace
