#pragma once
// Pops its object in from scale 0 and shrinks it away; the object is inactive while hidden.
#include "game/ui/animation_base.h"

namespace game {

class AnimScale : public AnimationBase {
 public:
  TORBAKK_COMPONENT(AnimScale)

  float duration = 0.15f;  // s

  void Show() override;
  void Hide() override;
  void HideInstant() override;
};

}  // namespace game
