#pragma once
// Easing curves: progress in [0, 1] to eased progress (0 at 0, 1 at 1; back curves overshoot).

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,  // the default of every tween
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InBack,
  OutBack,
  InOutBack,
};

struct Easing {
  static constexpr float kBackOvershoot = 1.70158f;
  // Exactly 0 at or below t = 0 and exactly 1 at or above t = 1.
  static float Evaluate(Ease ease, float t);
};

}  // namespace engine
