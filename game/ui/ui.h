#pragma once
// The interface root: picks the first panel of a scene, owns the pool of floating coin labels,
// the no-video popup, the refill offer and the coin flight into the wallet.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/core/world.h"

namespace game {

class AddCoinAnim;
class Popup;

class UI : public engine::Component {
 public:
  TORBAKK_COMPONENT(UI)

  static constexpr const char* kPanelGame = "game panel";
  static constexpr const char* kPanelChooseWorld = "choose world panel";
  static constexpr int kMaxFlyingCoins = 100;

  std::vector<engine::Ref<AddCoinAnim>> coinsAnimList;  // inactive labels are free
  engine::Ref<Popup> noVideoAddPopup;
  // The mid-run refill offer's object; its RefillPanel component does the offer.
  engine::Ref<engine::GameObject> refillPanel;
  engine::TemplateRef coinPrefab;  // one flying coin sprite

  static UI* Ins() { return engine::InstanceOf(ins_); }

  // The first free label, or null when every label is busy (the caller then shows and pays nothing).
  AddCoinAnim* GetAddCoinAnim() const;
  void ShowNoVideoAddPopup();
  // Flies `coinsNumber` coin sprites from coinBeginAnim to coinTargetAnim under `par` over about
  // `delay` s and credits `coins` to the wallet once at the end.
  void CoinAnim(float coins, float delay, engine::GameObject* coinBeginAnim,
                engine::GameObject* coinTargetAnim, engine::GameObject* par, std::function<void()> OnEnd,
                int coinsNumber);
  engine::Task CoinAnimCoro(float coins, engine::Ref<engine::GameObject> coinBeginAnim,
                            engine::Ref<engine::GameObject> coinTargetAnim,
                            engine::Ref<engine::GameObject> par, std::function<void()> OnEnd, float delay,
                            int coinsNumber);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<UI> ins_;
};

}  // namespace game
