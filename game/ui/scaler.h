#pragma once
// A gentle pulse while `animated`; eases back to full size when switched off.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class Scaler : public engine::Component {
 public:
  TORBAKK_COMPONENT(Scaler)

  float f = 8;                // rad/s
  float g = 0.1f;             // amplitude: the scale swings between 1 - g and 1
  float interval = 10000000;  // s, the pulse cycle
  float duration = 10000000;  // s of pulsing within a cycle
  bool animated = false;
  float time = 0;
  float val = 0;

  void Awake() override;
  void Update() override;
};

}  // namespace game
