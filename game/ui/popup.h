#pragma once
// A small modal box that scales in over a fading background. Not a panel: HidePanels never sees it.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
}

namespace game {

class Popup : public engine::Component {
 public:
  TORBAKK_COMPONENT(Popup)

  static constexpr float kDuration = 0.15f;  // s

  engine::Ref<engine::GameObject> container;
  engine::Ref<engine::Image> background;

  // One flag for every popup: true while any is open. The refill offer waits on it.
  // Class-wide state, reset for every new World.
  struct Shared {
    bool isShowed = false;
  };
  static Shared shared;

  void Show();
  void Close();

  void Awake() override;

 private:
  // The background fades in to the opacity it was drawn with, the dim of the other modal
  // screens, never to an opaque black.
  float backgroundAlpha_ = 1;
};
inline Popup::Shared Popup::shared;

}  // namespace game
