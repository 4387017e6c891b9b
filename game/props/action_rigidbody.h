#pragma once
// A body that stays frozen (kinematic) until an action releases it, e.g. a stack of boxes that
// should not settle or topple before the truck arrives.
#include "engine/core/component_registry.h"
#include "game/props/action_receiver.h"

namespace game {

class ActionRigidbody : public ActionReceiver {
 public:
  TORBAKK_COMPONENT(ActionRigidbody)

  void Awake() override;
  void StartActon() override;
  void StopAction() override;

 private:
  void Release();
};

}  // namespace game
