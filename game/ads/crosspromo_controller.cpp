/*
 * Waits in a coroutine until the cross-promotion tile can be shown, then gives it its container
 * and height and shows it. ShowCrossPromo starts the wait afresh, and HidePlovoVideoAd ends it and
 * hides the tile. The cpIsShown flag keeps the loop from showing the tile again until it has been
 * hidden.
 */
#include "game/ads/crosspromo_controller.h"

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "game/ads/pm.h"
#include "game/kit/plovo_video_ad.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<CrosspromoController>("CrosspromoController")
                      .Field("tileContainer", &CrosspromoController::tileContainer);
const bool kReset = engine::StaticState::Register(CrosspromoController::shared);

constexpr float kFirstCheckRealSeconds = 0.4f;
constexpr float kPollSeconds = 0.5f;
}  // namespace

CrosspromoController* CrosspromoController::Ins() { return engine::InstanceOf(ins); }

void CrosspromoController::Awake() {
  ins = this;
  cpIsShown = false;
}

void CrosspromoController::ShowCrossPromo() {
  // Stopping first leaves at most one polling loop, however often this is called.
  StopAllCoroutines();
  StartCoroutine(ShowCrosspromoCoro());
}

engine::Task CrosspromoController::ShowCrosspromoCoro() {
  co_await engine::WaitForSecondsRealtime{kFirstCheckRealSeconds};
  for (;;) {
    PlovoVideoAd* tile = PlovoVideoAd::Instance();
    if (cpIsShown || !tile || !tile->IsVideoReady() ||
        !PM::GetRemoteParameterBool("show_crosspromo", false)) {
      co_await engine::WaitForSeconds{kPollSeconds};
      continue;
    }
    cpIsShown = true;
    // An unset hook counts as no coin offer, so the tile goes to 76 rather than 120.
    const bool moreCoins = shared.goldenFrameIsMoreCoins && shared.goldenFrameIsMoreCoins();
    if (tileContainer) tile->container = tileContainer;
    tile->ShowPlovoVideoAd(moreCoins ? kTileYWithGoldenFrame : kTileY);
    co_return;
  }
}

void CrosspromoController::HidePlovoVideoAd() {
  StopAllCoroutines();
  if (PlovoVideoAd* tile = PlovoVideoAd::Instance()) tile->HidePlovoVideoAd();
  cpIsShown = false;
}

}  // namespace game
