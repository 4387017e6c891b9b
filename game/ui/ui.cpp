#include "game/ui/ui.h"
#include "game/audio/vibration.h"

#include <string>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "game/ads/pm.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/ui/add_coin_anim.h"
#include "game/ui/choose_world_panel.h"
#include "game/ui/panel_manager.h"
#include "game/ui/popup.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<UI>("UI")
                      .Field("coinsAnimList", &UI::coinsAnimList)
                      .Field("noVideoAddPopup", &UI::noVideoAddPopup)
                      .Field("refillPanel", &UI::refillPanel)
                      .Field("coinPrefab", &UI::coinPrefab);

constexpr float kSpreadStart = 100;  // canvas units around the start of a coin's flight
constexpr float kSpreadEnd = 30;
constexpr float kLift = 20;
constexpr float kFlightSeconds = 0.6f;
constexpr float kShrinkSeconds = 0.2f;
}  // namespace

void UI::Awake() {
  ins_ = this;
  PM::shared.showNoVideoPopup = [] {
    if (UI* ui = UI::Ins()) ui->ShowNoVideoAddPopup();
  };
}

void UI::OnDestroy() {
  if (ins_ == this) PM::shared.showNoVideoPopup = nullptr;
}

void UI::Start() {
  PanelManager::HidePanels();
  if (GameManager::shared.openOpenChallengePanel) {
    ChooseWorldPanel::shared.openLastWorld = true;
    PanelManager::Show(kPanelChooseWorld, kFirstPanelDelay);
  } else {
    PanelManager::Show(kPanelGame, kFirstPanelDelay);
  }
  GameManager::shared.openOpenChallengePanel = false;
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
  const float step = coinsNumber > 0 ? delay / static_cast<float>(coinsNumber) : delay;
  float elapsed = 0;
  int created = 0;
  while (true) {
    if (!coinBeginAnim || !coinTargetAnim) co_return;
    if (coinPrefab.valid()) {
      engine::Transform* parent = par ? &par->transform() : nullptr;
      if (engine::GameObject* coin = engine::Instantiate(coinPrefab, parent)) {
        engine::Transform& t = coin->transform();
        t.SetPosition(coinBeginAnim->transform().position() +
                      engine::Random::insideUnitSphere() * kSpreadStart +
                      engine::math::Vector3::up() * kLift);
        engine::Ref<engine::GameObject> flying(coin);
        engine::TweenMove(
            &t, coinTargetAnim->transform().position() + engine::Random::insideUnitSphere() * kSpreadEnd,
            kFlightSeconds)
            .OnComplete([flying] {
              if (!flying) return;
              engine::TweenScale(&flying->transform(), 0, kShrinkSeconds).OnComplete([flying] {
                if (flying) engine::Destroy(flying.get());
              });
            });
      }
    } else {
      engine::Log::Error("UI: no coin template is set; the coin flight shows no sprites");
    }
    co_await engine::WaitForSeconds{step};
    elapsed += step;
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
