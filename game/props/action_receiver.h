#pragma once
// Something a scene action (a trigger, a scene event) can start and stop.
#include "engine/core/component.h"

namespace game {

class ActionReceiver : public engine::Component {
 public:
  virtual void StartActon() {}
  virtual void StopAction() {}
};

}  // namespace game
