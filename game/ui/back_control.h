#pragma once
// The back control (Escape, gamepad Back): on the start screen it opens the settings, on the
// screens with a close button it takes the same back step, and every other screen leads back to
// the start screen. Lives on the UI root, which stays
// active while panels come and go.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class BackControl : public engine::Component {
 public:
  TORBAKK_COMPONENT(BackControl)

  // What a press does with the current top panel.
  static void Back();

  void Update() override;
};

}  // namespace game
