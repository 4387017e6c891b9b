/*
 * Follows the cross-promotion tile from the request to show it until it is hidden again. The
 * controller first waits, then polls until the tile is ready and the remote setting allows it, so
 * the tests advance time frame by frame around those waits.
 */
#include "game/ads/crosspromo_controller.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/plovo_video_ad.h"

using namespace game;

namespace {

constexpr double kFrame = 1.0 / 60;

void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Step(kFrame);
}

// Create this after the World, since its constructor adds objects. The remote configuration comes
// first, then the tile, then the controller that uses both. A download time of 0 makes the tile
// ready without a wait.
struct Panel {
  CrosspromoController* cp = nullptr;
  PlovoVideoAd* tile = nullptr;
  engine::GameObject* container = nullptr;
  Panel() {
    engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
    PlovoVideoAd::Initialize();
    tile = PlovoVideoAd::Instance();
    tile->downloadSeconds = 0;
    cp = engine::GameObject::Create("Crosspromo")->AddComponent<CrosspromoController>();
    container = engine::GameObject::Create("TileContainer");
    container->transform().SetLocalPosition({5, 0, 0});
    cp->tileContainer = container;
  }
};

TEST(CrosspromoController, ShowsTheTileOnceReadyAndAllowed) {
  struct Case {
    bool moreCoins;
    float y;
  };
  // The callback's answer picks the height: 76 when it says false, 120 when it says true.
  for (Case c : {Case{false, 76}, Case{true, 120}}) {
    engine::World w;
    Panel p;
    CrosspromoController::shared.goldenFrameIsMoreCoins = [&] { return c.moreCoins; };
    FirebaseRemoteConfig::SetOverride("show_crosspromo", "true");
    p.cp->ShowCrossPromo();
    Frames(w, 20);  // 0.33 s of the 0.4 s first wait
    EXPECT_FALSE(p.tile->shown());
    Frames(w, 10);
    EXPECT_TRUE(p.tile->shown());
    EXPECT_TRUE(p.cp->cpIsShown);
    EXPECT_FLOAT_EQ(p.tile->y(), c.y);
    EXPECT_FLOAT_EQ(p.container->transform().localPosition().y, c.y);
    EXPECT_FLOAT_EQ(p.container->transform().localPosition().x, 5) << "only the height moves";
  }
}

TEST(CrosspromoController, PollsUntilAllowedAndHideStopsIt) {
  engine::World w;
  Panel p;
  FirebaseRemoteConfig::SetOverride("show_crosspromo", "1");
  p.cp->ShowCrossPromo();
  // Two seconds cover several polls, so the "1" was read and refused; it does not count as true.
  Frames(w, 120);
  EXPECT_FALSE(p.tile->shown());
  FirebaseRemoteConfig::SetOverride("show_crosspromo", "TRUE");
  // 31 frames are 0.517 s, so one poll falls in this span wherever the last one was.
  Frames(w, 31);  // the next 0.5 s poll
  EXPECT_TRUE(p.tile->shown());

  // What the player sees: a drawn tile in the container, gone again when hidden.
  engine::GameObject* drawn = p.container->transform().childCount() > 0
                                  ? &p.container->transform().GetChild(0)->gameObject()
                                  : nullptr;
  ASSERT_NE(drawn, nullptr);
  EXPECT_TRUE(drawn->activeInHierarchy());
  auto* picture = drawn->GetComponent<engine::Image>();
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->sprite().empty());
  EXPECT_FALSE(drawn->GetComponentsInChildren<engine::Text>().empty());

  p.cp->HidePlovoVideoAd();
  EXPECT_FALSE(p.tile->shown());
  EXPECT_FALSE(p.cp->cpIsShown);
  // The drawn object is kept and switched off, not destroyed, so the pointer is still valid here.
  EXPECT_FALSE(drawn->activeInHierarchy());
  // The setting still allows the tile, so a task left running would show it again within these two
  // seconds.
  Frames(w, 120);
  EXPECT_FALSE(p.tile->shown()) << "hiding stopped the task";

  // Asked again while shown: keeps polling, shows nothing twice.
  p.cp->ShowCrossPromo();
  // 30 frames are 0.5 s, past the first wait of 0.4 s.
  Frames(w, 30);
  ASSERT_TRUE(p.tile->shown());
  p.tile->HidePlovoVideoAd();  // hidden elsewhere; cpIsShown still set
  // The controller goes by its own flag, not by whether the tile is visible, so this request
  // brings nothing back.
  p.cp->ShowCrossPromo();
  Frames(w, 120);
  EXPECT_FALSE(p.tile->shown());
}

}  // namespace
