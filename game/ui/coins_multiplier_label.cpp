/*
 * Rolls three labels through three places, with c counting the steps. Set gives the label to stop
 * on and a minimum time; Update moves the labels at each step until that time is up and the wanted
 * label heads for the middle. LateUpdate derives opacity from height.
 */
#include "game/ui/coins_multiplier_label.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<CoinsMultiplierLabel>("CoinsMultiplierLabel")
                      .Field("texts", &CoinsMultiplierLabel::texts)
                      .Field("interval", &CoinsMultiplierLabel::interval)
                      .Field("lotteryTime", &CoinsMultiplierLabel::lotteryTime);

void SetLocalY(engine::Transform& t, float y) {
  engine::math::Vector3 p = t.localPosition();
  p.y = y;
  t.SetLocalPosition(p);
}

}  // namespace

void CoinsMultiplierLabel::Set(int v) {
  anim = true;
  // A multiplier of 4 stops on index 1. A value outside 3 to 5 matches no label, and the reel
  // would not stop.
  val = v - 3;
  const float heights[3] = {kSetHeight, 0, -kSetHeight};
  for (std::size_t i = 0; i < texts.size() && i < 3; ++i) {
    if (engine::Text* t = texts[i].get()) SetLocalY(t->transform(), heights[i]);
  }
  lotteryTime = kMinSpin;
}

float CoinsMultiplierLabel::LabelAlpha(float y) {
  return engine::math::Mathf::Clamp01(1 - std::fabs(y) / kFadeHeight);
}

void CoinsMultiplierLabel::LateUpdate() {
  // After this frame's tween steps moved the labels.
  for (auto& ref : texts) {
    engine::Text* t = ref.get();
    if (!t) continue;
    engine::math::Color col = t->color();
    col.a = LabelAlpha(t->transform().localPosition().y);
    t->SetColor(col);
  }
}

void CoinsMultiplierLabel::Update() {
  if (anim && interval <= 0) {
    for (int i = 0; i < 3; ++i) {
      engine::Text* t = i < static_cast<int>(texts.size()) ? texts[i].get() : nullptr;
      // Places are 0 top, 1 middle, 2 bottom. At c = 0 label 1 takes the middle; at c = 1 label 0
      // does, and label 2 wraps to the top.
      x = (i + c) % 3;
      if (t) {
        engine::Transform& tr = t->transform();
        engine::Tween::Kill(&tr);
        if (x == 0) {
          SetLocalY(tr, kStepHeight);  // wraps to the top at once
        } else {
          engine::TweenLocalMoveY(&tr, x == 1 ? 0.0f : -kStepHeight, kStep);
        }
      }
      // The move to the middle started above still plays out after this.
      if (lotteryTime <= 0 && x == 1 && i == val) anim = false;
    }
    interval = kStep;
    ++c;
  }
  const float dt = engine::Time::deltaTime();
  lotteryTime -= dt;
  interval -= dt;
}

}  // namespace game
