#pragma once
// The world list's note on the challenge truck: how many more times to beat, then the way to the
// truck list once it is earned. Gone once the truck is unlocked.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace game {

class ChallangeBeatTimeButton : public engine::Component {
 public:
  TORBAKK_COMPONENT(ChallangeBeatTimeButton)

  static constexpr const char* kPanelChangeCar = "change car panel";

  engine::Ref<engine::Text> text;

  static std::string Text(int toBeat);
  void ChallangeButton();
  void ButtonAnim();

  void OnEnable() override;
};

}  // namespace game
