#pragma once
// The start screen's press area: it covers the screen, so the first press anywhere (or any key or
// gamepad button) starts the run, once.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/ui/pointer_events.h"

namespace game {

class StartGameControl : public engine::Component, public engine::IPointerDownHandler {
 public:
  TORBAKK_COMPONENT(StartGameControl)

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnEnable() override { pressed_ = false; }
  void Update() override;

 private:
  void Press();
  bool pressed_ = false;
};

}  // namespace game
