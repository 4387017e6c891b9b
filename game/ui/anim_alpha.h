#pragma once
// Fades the canvas group on its object in and out; the object is inactive while hidden.
#include "game/ui/animation_base.h"

namespace engine {
class CanvasGroup;
}

namespace game {

class AnimAlpha : public AnimationBase {
 public:
  TORBAKK_COMPONENT(AnimAlpha)

  float duration = 0.15f;  // s

  void Show() override;
  void Hide() override;
  void HideInstant() override;

 private:
  engine::CanvasGroup* Group();
};

}  // namespace game
