#pragma once
// The multiplier reel of the game over panel: three labels (x3, x4, x5) roll down one place every
// 0.1 s and stop, after a minimum spin, on the drawn multiplier.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace game {

class CoinsMultiplierLabel : public engine::Component {
 public:
  TORBAKK_COMPONENT(CoinsMultiplierLabel)

  static constexpr float kSetHeight = 83;   // where Set places the labels
  static constexpr float kStepHeight = 90;  // where the spinning labels run
  static constexpr float kStep = 0.1f;      // s per place
  static constexpr float kMinSpin = 0.8f;   // s
  static constexpr float kFadeHeight = 50;  // half the box: labels this far from the middle are not drawn

  std::vector<engine::Ref<engine::Text>> texts;  // texts[i] shows the multiplier i + 3
  bool anim = false;
  int val = 0;  // index of the label to stop on
  float interval = 0.2f;
  int c = 0;
  int x = 0;
  float lotteryTime = kMinSpin;

  // Starts the reel so that it stops on multiplier `val` (3, 4 or 5).
  void Set(int val);

  void Update() override;
  void LateUpdate() override;

  // Opacity of a label `y` units from the middle of the box: it fades out as it rolls away and is
  // gone before it reaches the edge, so no part of it shows beside the box.
  static float LabelAlpha(float y);
};

}  // namespace game
