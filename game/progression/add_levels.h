#pragma once
// Developer control: moves the level index by one and restarts the run at once.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class AddLevels : public engine::Component {
 public:
  TORBAKK_COMPONENT(AddLevels)

  void Add();
  void Minus();
};

}  // namespace game
