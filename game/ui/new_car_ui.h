#pragma once
// The start screen's truck widget: counts down to the next truck, announces one that has just
// been unlocked, and opens the truck list.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "game/ui/unlock_countdown.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

struct TruckParam;

class NewCarUI : public engine::Component {
 public:
  TORBAKK_COMPONENT(NewCarUI)

  static constexpr const char* kPanelChangeCar = "change car panel";

  engine::Ref<engine::Text> newCarinText;
  engine::Ref<engine::Text> time;
  engine::Ref<engine::Text> changeCarText;
  engine::Ref<engine::Text> unlockInOpenWorld;
  engine::Ref<engine::Image> icon;
  bool isButtonAnim = false;

  struct Shared {
    bool showChangeCar = false;  // a timer has just unlocked a truck
  };
  static Shared shared;

  void ChangeCarButton();
  void ButtonAnim();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  std::vector<const TruckParam*> locked_;  // reused every frame
  UnlockCountdown countdown_;
};

// Defined after the class: its defaults need the complete type.
inline NewCarUI::Shared NewCarUI::shared{};

}  // namespace game
