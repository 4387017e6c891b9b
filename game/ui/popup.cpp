/*
 * Opens a popup by growing its box from nothing while the background fades in, and closes it with
 * the reverse. Both directions share the tween targets, so each kills the tween running there
 * before starting its own. The shared flag is raised in Show and lowered in Close, and
 * RefillPanel::Update polls it to hold its countdown.
 */
#include "game/ui/popup.h"

#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_actions.h"
#include "game/audio/audio_manager.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<Popup>("Popup")
                      .Field("container", &Popup::container)
                      .Field("background", &Popup::background);
const bool kReset = engine::StaticState::Register(Popup::shared);
const bool kActions = engine::UIActions::Method("Popup.Close", &Popup::Close);

void SetAlpha(engine::Image& img, float a) {
  auto c = img.color();
  c.a = a;
  img.SetColor(c);
}
}  // namespace

void Popup::Awake() {
  shared.isShowed = false;
  // Taken before Show first sets the alpha to 0; read later, the drawn opacity would be lost.
  if (engine::Image* bg = background.get()) backgroundAlpha_ = bg->color().a;
}

void Popup::Show() {
  gameObject().SetActive(true);
  if (engine::GameObject* box = container.get()) {
    box->SetActive(true);
    // A closing shrink still running here would end by switching off the object that was just
    // opened.
    engine::Tween::Kill(&box->transform());
    box->transform().SetLocalScale(engine::math::Vector3::zero());
    engine::TweenScale(&box->transform(), 1, kDuration).SetEase(engine::Ease::OutQuart);
  }
  if (engine::Image* bg = background.get()) {
    engine::Tween::Kill(bg);
    SetAlpha(*bg, 0);
    engine::TweenFade(bg, backgroundAlpha_, kDuration).SetUpdate(true);
  }
  shared.isShowed = true;
}

void Popup::Close() {
  if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::click);
  // The shrink outlasts this call by 0.15 s, so its callback checks that the object still exists.
  engine::Ref<engine::GameObject> self(&gameObject());
  if (engine::GameObject* box = container.get()) {
    engine::Tween::Kill(&box->transform());
    engine::TweenScale(&box->transform(), 0, kDuration).SetEase(engine::Ease::OutQuart).OnComplete([self] {
      if (self) self->SetActive(false);
    });
  } else {
    gameObject().SetActive(false);
  }
  if (engine::Image* bg = background.get()) {
    engine::Tween::Kill(bg);
    engine::TweenFade(bg, 0, kDuration).SetUpdate(true);
  }
  // Lowered as the closing starts, so a waiting refill countdown resumes while the box is still
  // shrinking.
  shared.isShowed = false;
}

}  // namespace game
