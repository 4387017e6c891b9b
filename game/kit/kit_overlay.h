#pragma once
// What the kit draws over the game: the consent notice, the full-screen ad with its countdown
// and close control, and the banner strips at the bottom edge (network and house banner). It
// mirrors the kit's models every frame; its buttons are ordinary UI buttons, so a headless
// click by path ("Kordex/KitOverlay/Consent/Box/Accept") runs the same code as the mouse.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class KitOverlay : public engine::Component {
 public:
  TORBAKK_COMPONENT(KitOverlay)

  static constexpr int kSortingOrder = 1000;  // above every game canvas

  void Awake() override;
  void LateUpdate() override;

  engine::GameObject* consent() const { return consent_.get(); }
  engine::GameObject* ad() const { return ad_.get(); }
  engine::GameObject* banner() const { return banner_.get(); }
  engine::GameObject* houseBanner() const { return houseBanner_.get(); }

 private:
  engine::Ref<engine::GameObject> consent_, ad_, adClose_, banner_, houseBanner_;
  int shownSeconds_ = -1;
  engine::Ref<engine::Text> title_, message_, accept_, decline_, privacy_, tos_, adLabel_, countdown_;
};

}  // namespace game
