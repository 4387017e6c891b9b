#pragma once
// One screen of the game. Every panel exists in the scene from the start; showing and hiding only
// activates and animates its objects. Subclasses call the base versions where their screen needs.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class Panel : public engine::Component {
 public:
  TORBAKK_COMPONENT(Panel)

  std::string key;        // the panel's name ("game panel", "game over panel", ...)
  bool isShowed = false;  // between Show and Hide/HideInstant
  bool popup = false;     // HidePanels leaves popup-like panels alone

  // Activates the panel, shows every widget animation below it (inactive ones too) and pushes
  // it on the panel stack.
  virtual void Show();
  // Hides the widget animations; each widget deactivates itself when its animation ends.
  virtual void Hide();
  virtual void HideInstant();

 private:
  void HideWidgets(bool instant);
};

}  // namespace game
