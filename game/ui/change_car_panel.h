#pragma once
// "change car panel": one card per truck of the garage, side by side in a scrolled list.
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/ui/panel.h"

namespace engine {
class ScrollRect;
}

namespace game {

class ChangeCarPanel : public Panel {
 public:
  TORBAKK_COMPONENT(ChangeCarPanel)

  static constexpr const char* kPanelGame = "game panel";

  engine::Ref<engine::ScrollRect> scroll;
  // Cards come from the garage's list: one per truck, in list order, under trucksParent.
  engine::TemplateRef truckPref;
  engine::Ref<engine::GameObject> trucksParent;

  struct Shared {
    float scrollVal = 0;  // saved position of the list, kept across scene reloads
  };
  static Shared shared;

  void Show() override;
  void Hide() override;
  void HideInstant() override;
  void CloseButton();

  void Awake() override;

 private:
  void BuildCards();
  void SaveScroll();
  bool cardsBuilt_ = false;
};

// Defined after the class: its defaults need the complete type.
inline ChangeCarPanel::Shared ChangeCarPanel::shared{};

}  // namespace game
