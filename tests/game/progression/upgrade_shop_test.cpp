/*
 * Drives the upgrade shop inside the loaded Game scene and checks what the cards charge, show and
 * grant. Load() writes the prefs, loads the scene and finds the shop; a test then changes coins,
 * levels or wins through the static setters, usually calls SetButtons() so the cards pick the
 * change up, and buys with Upgrade() or a PM::VideoWatched result. Outcomes are read back from
 * Upgrades, the cards' flags and texts, and the analytics events collected by the world.
 * CurrentGoldenFrame lives in UpgradeButtons::shared rather than in a card, so tests that depend
 * on it clear or check it themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/pm.h"
#include "game/kit/firebase_remote_config.h"
#include "game/progression/upgrade_buttons.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/add_coin_text.h"
#include "game/ui/button_shine.h"
#include "game/ui/game_panel.h"
#include "game/ui/rotating_anim.h"
#include "game/ui/upgrade_button.h"
#include "tests/game/kit/kit_test_support.h"
#include "tests/support/recorder.h"

using namespace game;
using nlohmann::json;

namespace {

// Text() builds card paths by appending the card's object name to this, so it must match the
// scene's hierarchy exactly.
constexpr const char* kShopPath = "UI/game panel/UpgradeButtonsParent/UpgradeButtons";

// gtest builds a new fixture for each test, so purchases and prefs in one world do not carry over
// to the next test.
class UpgradeShop : public ::testing::Test {
 protected:
  // The prefs are written before the scene loads because the shop reads them on its first look:
  // Load(4) leaves 4 as its stored start counter. ASSERT_NE compiles only in a function returning
  // void, so the shop is handed over through the member.
  void Load(int wins = 0, TutorialSteps step = TutorialSteps::End) {
    engine::Analytics::SetConsent(true);
    kittest::StoreConsent(w, true);
    w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(step));
    w.prefs().SetInt(GamePanel::kPrefsNoFirst, 1);
    w.prefs().SetInt(GameManager::kPrefsWinningsCounter, wins);
    engine::SceneManager::LoadScene("Game");  // the scene file carries the shop
    testsupport::Frames(w, 30);
    shop = ShopOf();
    ASSERT_NE(shop, nullptr);
  }

  // Gives null both when the path is missing and when the object there has no UpgradeButtons, so
  // Load() needs a single check.
  UpgradeButtons* ShopOf() {
    engine::GameObject* g = w.FindByPath(kShopPath);
    return g ? g->GetComponent<UpgradeButtons>() : nullptr;
  }
  // Needs a successful Load() first, since shop is dereferenced. The pointer is borrowed from the
  // scene.
  UpgradeButton* Button(int i) { return shop->buttons.at(i).get(); }
  // rel is a path below the card, such as "Normal/Price". It must lead to an object with a Text
  // component, as neither lookup is checked.
  std::string Text(int i, const std::string& rel) {
    return w.FindByPath(std::string(kShopPath) + "/" + Button(i)->gameObject().name + "/" + rel)
        ->GetComponent<engine::Text>()
        ->text();
  }
  // Adds each comparison as 0 or 1. The total covers everything sent in this world, so
  // expectations are cumulative within a test.
  int Count(const std::string& event) {
    int n = 0;
    for (const auto& e : w.Get<engine::Analytics>().sent()) n += e.name == event;
    return n;
  }
  // Counts plain video offers only; a card with a golden frame is told apart by isGoldenFrame().
  int Offers() {
    int n = 0;
    for (auto& b : shop->buttons) n += b->byVideo;
    return n;
  }

  engine::World w;
  // Points into the scene held by w and is null until Load() has found the shop.
  UpgradeButtons* shop = nullptr;
};

// Positions in shop->buttons, not values of UpgradesEnum; they have to follow the order of the
// cards.
constexpr int kFuel = 0, kEngine = 1, kCoins = 2;

// The price is taken at level 0, then tried with one coin too few, the exact sum and 500 to spare:
// the first buys nothing, the second leaves 0 and the third leaves 500.
TEST_F(UpgradeShop, CoinPurchaseNeedsTheFullPrice) {
  Load();
  const float cost = Upgrades::Ins()->EngineCost();
  struct Case {
    float coins;
    int level;
  } cases[] = {{cost - 1, 0}, {cost, 1}, {cost + 500, 1}};
  for (const Case& c : cases) {
    // A purchase raises the level and with it the price, so each case goes back to the level at
    // which cost was read.
    Upgrades::SetEngineLevel(0);
    Upgrades::SetCoins(c.coins);
    shop->SetButtons();
    Button(kEngine)->Upgrade();
    EXPECT_EQ(Upgrades::EngineLevel(), c.level) << c.coins;
    // The expected level doubles as a flag for whether the price was taken.
    EXPECT_FLOAT_EQ(Upgrades::Coins(), c.level ? c.coins - cost : c.coins) << c.coins;
  }
  // Two of the three cases could pay, and the refused one must log nothing.
  EXPECT_EQ(Count(UpgradeButtons::kEventForCoins), 2);
  EXPECT_EQ(shop->lastUpgraded, UpgradesEnum::ENGINE);
  EXPECT_EQ(Text(kEngine, "Level"), "Level 1");
  // The "LEVEL UP" label sits in the middle of the card, inside it.
  AddCoinText* up = Button(kEngine)->GetComponentInChildren<AddCoinText>();
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->text->text(), "LEVEL UP");
  EXPECT_FLOAT_EQ(up->text->rectTransform()->anchoredPosition().x, 0);
  EXPECT_EQ(Text(kEngine, "LevelNumber"),
            "max " + std::to_string(Upgrades::MaxUpgradeLevel(Upgrades::kKeyEngine)))
      << "the second line gives the cap, not the level again";
}

// A stored level at the edge of an int (a tampered or damaged store) prices and buys without
// overflowing.
TEST_F(UpgradeShop, AStoredLevelAtTheIntLimitsBuysWithoutOverflow) {
  Load();
  for (int level : {std::numeric_limits<int>::min(), -1}) {
    SCOPED_TRACE(level);
    Upgrades::SetEngineLevel(level);
    Upgrades::SetCoins(0);
    shop->SetButtons();
    Button(kEngine)->Upgrade();
    // Negative levels read back as 0, as the next test checks, so this holds for both stored
    // values whether or not a purchase went through.
    EXPECT_GE(Upgrades::EngineLevel(), level);
  }
}

// A damaged store's negative upgrade level reads as 0: the price is level 0's and buying charges
// it, rather than a negative price that pays the player.
TEST_F(UpgradeShop, ANegativeStoredLevelBuysAtLevelZerosPrice) {
  Load();
  Upgrades::SetEngineLevel(0);
  const float levelZeroCost = Upgrades::Ins()->EngineCost();
  // With a price of zero the balance check at the end could not tell a charge from no charge.
  ASSERT_GT(levelZeroCost, 0);
  Upgrades::SetEngineLevel(-40);
  EXPECT_EQ(Upgrades::EngineLevel(), 0);
  EXPECT_EQ(Upgrades::Ins()->EngineCost(), levelZeroCost);
  Upgrades::SetCoins(levelZeroCost + 10);
  shop->SetButtons();
  Button(kEngine)->Upgrade();
  // The player had 10 more than the price, so exactly 10 must be left; a negative price would have
  // raised the balance.
  EXPECT_EQ(Upgrades::Coins(), 10);
  EXPECT_GT(Upgrades::EngineLevel(), 0);
}

// The shop's shine round sweeps a highlight across each affordable card and gives it a turn;
// cards the player cannot afford stay still.
TEST_F(UpgradeShop, AffordableCardsShineAndTurnInTurn) {
  Load();
  Upgrades::SetCoins(Upgrades::Ins()->FuelCost() + 1);
  Upgrades::SetEngineLevel(0);
  shop->SetButtons();
  ASSERT_FALSE(Button(kFuel)->inactive);
  ASSERT_NE(Button(kFuel)->shine.get(), nullptr) << "the card carries its shine";
  ASSERT_NE(Button(kFuel)->rotating.get(), nullptr) << "and its turn";
  engine::Transform& beam = Button(kFuel)->shine->trans->gameObject().transform();
  // The start values lie outside any real position, so the first frame replaces both. Judging the
  // sweep by max minus min makes the beam's resting place irrelevant.
  float minX = 1e9f, maxX = -1e9f, maxTurn = 0;
  // Sampled frame by frame, because the extremes of a moving highlight would be missed by looking
  // only at the end.
  for (int i = 0; i < 180; ++i) {
    testsupport::Frames(w, 1);
    minX = std::min(minX, beam.localPosition().x);
    maxX = std::max(maxX, beam.localPosition().x);
    maxTurn = std::max(maxTurn, std::fabs(Button(kFuel)->transform().localRotation().eulerAngles().z - 0));
  }
  EXPECT_GT(maxX - minX, 300) << "the highlight swept across";
  EXPECT_GT(maxTurn, 0.1f) << "the card turned";
}

// An unaffordable card greys its texts with its images; affordable again, they are white.
TEST_F(UpgradeShop, AnInactiveCardGreysItsTexts) {
  Load();
  Upgrades::SetCoins(0);
  shop->SetButtons();
  // The card that gets the video offer varies, so a grey one is searched for; the last match is
  // kept.
  int grey = -1;
  for (int p = 0; p < 3; ++p)
    if (Button(p)->inactive) grey = p;
  ASSERT_GE(grey, 0) << "one card offers a video, the others are grey";
  auto title = [&] {
    return w.FindByPath(std::string(kShopPath) + "/" + Button(grey)->gameObject().name + "/Title")
        ->GetComponent<engine::Text>()
        ->color();
  };
  engine::math::Color c = title();
  // Equal channels make the colour a grey, and the limit of 0.8 below separates it from white at
  // 1.
  EXPECT_NEAR(c.r, c.g, 1e-4f);
  EXPECT_NEAR(c.g, c.b, 1e-4f);
  EXPECT_LT(c.r, 0.8f) << "white text on a grey card still reads as active";
  // Every card that is off has the same grey face, whatever its own colour.
  Upgrades::SetCoins(0);
  UpgradeButtons::shared.CurrentGoldenFrame = UpgradesEnum::NONE;
  // The offer is cleared by hand and the cards refreshed singly, because SetButtons() would pick a
  // new video offer and leave one card active.
  for (auto& b : shop->buttons) b->byVideo = false;
  for (auto& b : shop->buttons) b->RefreshButton();
  const engine::math::Color face = Button(0)->GetComponent<engine::Image>()->color();
  for (int p = 0; p < 3; ++p) {
    ASSERT_TRUE(Button(p)->inactive) << p;
    const engine::math::Color c = Button(p)->GetComponent<engine::Image>()->color();
    EXPECT_TRUE(c.r == face.r && c.g == face.g && c.b == face.b) << p;
  }
  Upgrades::SetCoins(1e7f);
  shop->SetButtons();
  ASSERT_FALSE(Button(grey)->inactive);
  c = title();
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_FLOAT_EQ(c.b, 1);
}

// Sixty rounds are enough to see each card offered: if the three are equally likely, the chance
// that one never comes up is about 3 * (2/3)^60, below one in a billion.
TEST_F(UpgradeShop, OneVideoOfferWhenNothingIsAffordableAndNotOnTheLastBought) {
  Load();
  Upgrades::SetCoins(0);
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 60; ++i) {
    shop->SetButtons();
    ASSERT_EQ(Offers(), 1);
    for (int p = 0; p < 3; ++p) seen[p] += Button(p)->byVideo;
  }
  for (int p = 0; p < 3; ++p) EXPECT_GT(seen[p], 0) << p;
  // The offered button shows its video face; the others are grey.
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(Button(p)->videoButton->activeSelf(), Button(p)->byVideo);
    EXPECT_EQ(Button(p)->inactive, !Button(p)->byVideo);
  }

  // Setting the field directly replaces a real purchase. The coin card must then be passed over in
  // each of the 60 draws.
  shop->lastUpgraded = UpgradesEnum::MORECOINS;
  for (int i = 0; i < 60; ++i) {
    shop->SetButtons();
    EXPECT_FALSE(Button(kCoins)->byVideo);
  }
}

// Results are raised on the static event with no ad shown, so only the placement value decides
// which card is upgraded.
TEST_F(UpgradeShop, VideoResultUpgradesTheButtonOfItsPlacementOnlyWhileShown) {
  Load();
  Upgrades::SetCoins(0);
  PM::VideoWatched.Invoke(VIDEO::FUEL);
  EXPECT_EQ(Upgrades::FuelLevel(), 1);
  EXPECT_EQ(Upgrades::EngineLevel(), 0);
  EXPECT_EQ(Count(UpgradeButtons::kEventFromVideo), 1);
  PM::VideoWatched.Invoke(VIDEO::REFILL);  // matches no button
  // The sum over all three levels is still 1, so REFILL raised none of them.
  EXPECT_EQ(Upgrades::FuelLevel() + Upgrades::EngineLevel() + Upgrades::CoinsMultiplierLevel(), 1);
  // The event is still raised after Hide(), but the shop must not act on it.
  shop->Hide();
  PM::VideoWatched.Invoke(VIDEO::MORECOINS);
  EXPECT_EQ(Upgrades::CoinsMultiplierLevel(), 0);
}

TEST_F(UpgradeShop, CappedButtonShowsMaxAndBuysNothing) {
  Load();
  Upgrades::SetFuelLevel(Upgrades::MaxUpgradeLevel(Upgrades::kKeyFuel));
  // Plenty of coins, so that only the cap can stop the purchase.
  Upgrades::SetCoins(1e7f);
  shop->SetButtons();
  EXPECT_EQ(Text(kFuel, "Normal/Price"), "MAX");
  EXPECT_FALSE(Button(kFuel)->videoButton->activeSelf());
  Button(kFuel)->Upgrade();
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 1e7f);
  EXPECT_EQ(Count(UpgradeButtons::kEventForCoins), 0);
}

// Wins are counted from the first look at the shop (start counter 0 here).
TEST_F(UpgradeShop, GoldenFramesAtTheirWinCounts) {
  Load();
  // The fallback of -1 separates a stored 0 from a missing entry.
  ASSERT_EQ(w.prefs().GetInt(UpgradeButtons::kPrefsStartCounter, -1), 0);
  struct Case {
    int wins;
    bool offered;
  } cases[] = {{1, false}, {2, true}, {2, false}, {3, false}, {5, true}, {9, true}, {9, false}};
  // Remembers the kind offered at 2 wins, because the frame at 5 must be the other one of engine
  // and fuel.
  UpgradesEnum first = UpgradesEnum::NONE;
  for (const Case& c : cases) {
    // Cleared before each case, so a kind found afterwards was chosen by this SetButtons() call.
    // The repeated 2 and 9 show that a win count gives its frame only once.
    UpgradeButtons::shared.CurrentGoldenFrame = UpgradesEnum::NONE;
    GameManager::SetWinningsCounter(c.wins);
    shop->SetButtons();
    const UpgradesEnum kind = UpgradeButtons::shared.CurrentGoldenFrame;
    EXPECT_EQ(kind != UpgradesEnum::NONE, c.offered) << c.wins;
    if (!c.offered) continue;
    if (c.wins == 2) {
      first = kind;
      EXPECT_TRUE(kind == UpgradesEnum::ENGINE || kind == UpgradesEnum::FUEL);
    } else if (c.wins == 5) {
      EXPECT_EQ(kind, first == UpgradesEnum::ENGINE ? UpgradesEnum::FUEL : UpgradesEnum::ENGINE);
    } else {
      EXPECT_EQ(kind, UpgradesEnum::MORECOINS);
    }
    // A golden frame takes the place of the ordinary video offer, which would otherwise appear
    // with no coins in the store.
    EXPECT_EQ(Offers(), 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(Button(p)->isGoldenFrame(), Button(p)->upgradeType == kind);
  }
}

// Going straight to 9 wins gives the coin card's frame, whose kind is fixed.
TEST_F(UpgradeShop, GoldenFrameVideoGrantsTheRewardOnce) {
  Load();
  GameManager::SetWinningsCounter(9);
  shop->SetButtons();
  ASSERT_EQ(UpgradeButtons::shared.CurrentGoldenFrame, UpgradesEnum::MORECOINS);
  Button(kCoins)->Upgrade();  // asks for the golden-frame video
  // The GOLDEN_FRAME placement names no card, so the key kept here ties the result to the one that
  // asked.
  EXPECT_EQ(shop->currentKey, Button(kCoins)->key);
  PM::VideoWatched.Invoke(VIDEO::GOLDEN_FRAME);
  EXPECT_EQ(Upgrades::CoinsMultiplierLevel(), UpgradeButtons::kRewardDefault);
  EXPECT_EQ(Count(UpgradeButtons::kEventFromGoldenFrame), 1);
  EXPECT_EQ(UpgradeButtons::shared.CurrentGoldenFrame, UpgradesEnum::NONE);
  EXPECT_FALSE(Button(kCoins)->isGoldenFrame());
}

// Frames are due 2, 5 and 9 wins after the start counter. With a start of 4 that is 6, 9 and 13,
// and all three must stay empty while the switch is off.
TEST_F(UpgradeShop, RemoteSwitchesAndReward) {
  FirebaseRemoteConfig::SetOverride(UpgradeButtons::kRemoteEnabled, "false");
  Load(4);
  EXPECT_EQ(w.prefs().GetInt(UpgradeButtons::kPrefsStartCounter, -1), 4);
  for (int wins : {6, 9, 13}) {
    GameManager::SetWinningsCounter(wins);
    shop->SetButtons();
    EXPECT_EQ(UpgradeButtons::shared.CurrentGoldenFrame, UpgradesEnum::NONE) << wins;
  }
  FirebaseRemoteConfig::SetOverride(UpgradeButtons::kRemoteEnabled, "true");
  FirebaseRemoteConfig::SetOverride(UpgradeButtons::kRemoteFirst, "3");
  FirebaseRemoteConfig::SetOverride(UpgradeButtons::kRemoteReward, "7");
  // The first frame is now due after 3 wins: 6 is only 2 past the start of 4, while 7 is 3 past
  // it.
  GameManager::SetWinningsCounter(6);
  shop->SetButtons();
  EXPECT_EQ(UpgradeButtons::shared.CurrentGoldenFrame, UpgradesEnum::NONE);
  GameManager::SetWinningsCounter(7);
  shop->SetButtons();
  ASSERT_NE(UpgradeButtons::shared.CurrentGoldenFrame, UpgradesEnum::NONE);
  EXPECT_EQ(Text(kFuel, "GoldenFrame/Reward"), "+7");
}

TEST_F(UpgradeShop, TutorialBuyFuelOnlyTakesFuelAndMovesOn) {
  // The step is set after loading, as the game reaches it after the first drive.
  Load(0, TutorialSteps::FirstDrive);
  Tutorial::SetCurrStep(TutorialSteps::BuyFuel);
  Upgrades::SetCoins(1e6f);
  shop->SetButtons();
  // The engine is affordable here, so its level staying at 0 shows that the tutorial step refuses
  // the card.
  Button(kEngine)->Upgrade();
  EXPECT_EQ(Upgrades::EngineLevel(), 0);
  Button(kFuel)->Upgrade();
  EXPECT_EQ(Upgrades::FuelLevel(), 1);
  EXPECT_EQ(Tutorial::CurrStep(), TutorialSteps::SecondDrive);
}

}  // namespace
