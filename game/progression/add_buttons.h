#pragma once
// Developer control: moves all three upgrade levels by a step and fills the tank.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class AddButtons : public engine::Component {
 public:
  TORBAKK_COMPONENT(AddButtons)

  void Add();
  void Minus();
};

}  // namespace game
