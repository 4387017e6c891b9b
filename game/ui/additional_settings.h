#pragma once
// Debug controls inside the settings screen, shown only when the remote flag enables them:
// hide the in-run interface, or wipe every stored value and start over.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class AdditionalSettings : public engine::Component {
 public:
  TORBAKK_COMPONENT(AdditionalSettings)

  // Lasts until the process ends; never stored.
  static bool GamePlayUIEnable() { return shared.gamePlayUIEnable; }
  static void SetGamePlayUIEnable(bool value) { shared.gamePlayUIEnable = value; }

  void UIButton();
  void ClearAllButton();

  // Class-wide state, reset for every new World.
  struct Shared {
    bool gamePlayUIEnable = true;
  };
  static Shared shared;
};
inline AdditionalSettings::Shared AdditionalSettings::shared;

}  // namespace game
