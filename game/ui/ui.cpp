/*
 * Opens a scene's first panel and runs the coin flight that pays the wallet. Awake registers the
 * instance and hooks the no-video popup into PM, Start shows one panel, and OnDestroy drops the
 * hook. CoinAnim starts CoinAnimCoro, which launches one sprite per step and credits the whole sum
 * in one go at the end.
 */
#include "game/ui/ui.h"

#include <string>

#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "game/ads/pm.h"
#include "game/audio/vibration.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/ui/add_coin_anim.h"
#include "game/ui/choose_world_panel.h"
#include "game/ui/coin_flight.h"
#include "game/ui/panel.h"
#include "game/ui/panel_manager.h"
#include "game/ui/popup.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<UI>("UI")
                      .Field("coinsAnimList", &UI::coinsAnimList)
                      .Field("noVideoAddPopup", &UI::noVideoAddPopup)
                      .Field("refillPanel", &UI::refillPanel)
                      .Field("coinPrefab", &UI::coinPrefab);

}  // namespace

void UI::Awake() {
  ins_ = this;
  PM::shared.showNoVideoPopup = [] {
    if (UI* ui = UI::Ins()) ui->ShowNoVideoAddPopup();
  };
}

// A UI that woke later has already taken ins_ and set its own hook, so an older one being
// destroyed must leave that hook alone.
void UI::OnDestroy() {
  if (ins_ == this) PM::shared.showNoVideoPopup = nullptr;
}

void UI::Start() {
  PanelManager::HidePanels();
  const char* first = kPanelGame;
  if (GameManager::shared.openOpenChallengePanel) {
    ChooseWorldPanel::shared.openLastWorld = true;
    first = kPanelChooseWorld;
  }
  // The request holds for one start; left set, it would send the next scene to the world list too.
  GameManager::shared.openOpenChallengePanel = false;
  // At once, not after a delay: the scene's first frame already shows its first screen.
  PanelManager* pm = PanelManager::Ins();
  if (Panel* p = pm ? pm->GetPanel(first) : nullptr) p->Show();
}

AddCoinAnim* UI::GetAddCoinAnim() const {
  for (const auto& a : coinsAnimList)
    if (a && !a->gameObject().activeSelf()) return a.get();
  return nullptr;
}

void UI::ShowNoVideoAddPopup() {
  if (Popup* p = noVideoAddPopup.get()) {
    p->Show();
  } else {
    engine::Log::Error("UI: no no-video popup is set");
  }
}

void UI::CoinAnim(float coins, float delay, engine::GameObject* coinBeginAnim,
                  engine::GameObject* coinTargetAnim, engine::GameObject* par, std::function<void()> OnEnd,
                  int coinsNumber) {
  StartCoroutine(
      CoinAnimCoro(coins, coinBeginAnim, coinTargetAnim, par, std::move(OnEnd), delay, coinsNumber));
}

engine::Task UI::CoinAnimCoro(float coins, engine::Ref<engine::GameObject> coinBeginAnim,
                              engine::Ref<engine::GameObject> coinTargetAnim,
                              engine::Ref<engine::GameObject> par, std::function<void()> OnEnd, float delay,
                              int coinsNumber) {
  // 0.5 s for 15 coins gives a step of about 0.033 s. With no coins the whole delay is one step,
  // which avoids a division by zero.
  const float step = coinsNumber > 0 ? delay / static_cast<float>(coinsNumber) : delay;
  float elapsed = 0;
  int created = 0;
  while (true) {
    // Tested before every sprite, since either object can go away during a wait; the flight then
    // ends with neither the credit nor OnEnd.
    if (!coinBeginAnim || !coinTargetAnim) co_return;
    if (coinPrefab.valid()) {
      CoinFlight::Fly(coinPrefab, par ? &par->transform() : nullptr, coinBeginAnim->transform().position(),
                      coinTargetAnim->transform().position());
    } else {
      engine::Log::Error("UI: no coin template is set; the coin flight shows no sprites");
    }
    co_await engine::WaitForSeconds{step};
    elapsed += step;
    // The test is strict: a delay of 1 with 4 coins steps by 0.25, reaches exactly 1 on the fourth
    // wait, and flies a fifth sprite before the credit.
    if (elapsed > delay) {
      Upgrades::SetCoins(Upgrades::Coins() + coins);
      Vibration::PlaySlightLongVibe();
      if (OnEnd) OnEnd();
      co_return;
    }
    if (++created >= kMaxFlyingCoins) co_return;
  }
}

}  // namespace game
