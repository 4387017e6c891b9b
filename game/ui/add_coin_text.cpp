/*
 * Runs a one-use label from pop-in to removal. Show fills in the content, starts the scale and
 * slide tweens and launches ShowCoro, which waits, shrinks the label and destroys its object.
 * OnDisable is the second way out, and gone_ keeps the two from both destroying it.
 */
#include "game/ui/add_coin_text.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<AddCoinText>("AddCoinText")
                      .Field("text", &AddCoinText::text)
                      .Field("coinImage", &AddCoinText::coinImage)
                      .Field("dur", &AddCoinText::dur);

constexpr float kPopIn = 0.2f;
constexpr float kMoveDelay = 0.02f;
constexpr float kShrinkLead = 0.2f;  // s before the end the label starts shrinking
constexpr float kShrink = 0.15f;
constexpr float kRemoveAfterShrink = 0.21f;
}  // namespace

void AddCoinText::Show(const std::string& str, bool coin, float startY, float endY, float duration) {
  // Stored before the coroutine starts, since ShowCoro takes its waiting time from this field.
  dur = duration;
  if (text) text->SetText(str);
  if (coinImage) coinImage->gameObject().SetActive(coin);

  engine::Transform& t = transform();
  engine::Tween::Kill(&t);
  // Scale 0 is set before the tween so that the label grows from nothing, whatever size it was
  // authored at.
  t.SetLocalScale(engine::math::Vector3::zero());
  engine::TweenScale(&t, 1, kPopIn).SetEase(engine::Ease::OutQuart);
  t.SetLocalPosition(engine::math::Vector3::zero());
  t.SetLocalPosition({0, startY, 0});
  engine::TweenLocalMoveY(&t, endY, dur).SetDelay(kMoveDelay);
  StartCoroutine(ShowCoro());
}

engine::Task AddCoinText::ShowCoro() {
  // With dur 1 the shrink starts at about 0.8 s, ends near 0.95 s and the object goes at about
  // 1.01 s, so removal doesn't cut the shrink short.
  co_await engine::WaitForSeconds{dur - kShrinkLead};
  engine::TweenScale(&transform(), 0, kShrink).SetEase(engine::Ease::OutQuart);
  co_await engine::WaitForSeconds{kRemoveAfterShrink};
  // Set before Destroy so that an OnDisable caused by the destruction returns early.
  gone_ = true;
  engine::Destroy(&gameObject());
}

void AddCoinText::OnDisable() {
  // Hidden with its parent before the end: nothing would bring it back.
  if (gone_) return;
  gone_ = true;
  engine::Destroy(&gameObject());
}

}  // namespace game
