/*
 * Shows a coin reward in the world and books it in the same call. Show resets the clock and
 * colour, places the label and starts the rise and pop-in tweens; Update then counts time, fades
 * the label through the shared colour and deactivates the object. A label can be shown again
 * because Show restores what the fade changed.
 */
#include "game/ui/add_coin_anim.h"

#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text_mesh.h"
#include "game/progression/upgrades.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<AddCoinAnim>("AddCoinAnim")
                      .Field("sprite", &AddCoinAnim::sprite)
                      .Field("text", &AddCoinAnim::text);

constexpr float kRiseSeconds = 0.5f;
}  // namespace

void AddCoinAnim::Show(float coins, engine::GameObject* par, const engine::math::Vector3& pos, float yMove) {
  transform().SetParent(par ? &par->transform() : nullptr);
  time = 0;
  col = engine::math::Color::white();
  if (auto* s = sprite.get()) s->SetColor(col);
  if (auto* t = text.get()) t->SetColor(col);
  gameObject().SetActive(true);
  engine::Tween::Kill(&gameObject());
  transform().SetLocalScale(engine::math::Vector3::zero());

  // Must follow SetParent and precede the rise: the tween's target is the local position read here
  // plus yMove.
  transform().SetPosition(par ? par->transform().position() : pos);
  // The label drops the fraction while the full amount is credited: 12.7 reads "+12" but adds
  // 12.7.
  if (auto* t = text.get()) t->SetText("+" + std::to_string(static_cast<int>(coins)));
  engine::TweenLocalMove(&transform(), transform().localPosition() + engine::math::Vector3::up() * yMove,
                         kRiseSeconds)
      .SetEase(engine::Ease::OutQuart);
  if (par) {
    engine::TweenScale(&transform(), 0.6f, 0.3f).SetEase(engine::Ease::OutBack);
  } else {
    engine::TweenScale(&transform(), 0.4f, 0.2f).SetEase(engine::Ease::OutBack);
  }
  Upgrades::shared.LevelCoins += coins;
}

void AddCoinAnim::Update() {
  const float dt = engine::Time::deltaTime();
  time += dt;
  if (time <= kFullSeconds) return;
  // At 4 per second full alpha lasts 0.25 s, so the label is gone about 0.55 s after Show, just
  // after the 0.5 s rise ends.
  col.a -= kFadeRate * dt;
  if (auto* t = text.get()) t->SetColor(col);
  if (auto* s = sprite.get()) s->SetColor(col);
  if (col.a < 0.001f) gameObject().SetActive(false);
}

}  // namespace game
