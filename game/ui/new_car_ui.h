#pragma once
// The start screen's truck widget: counts down to the next truck, announces one that has just
// been unlocked, and opens the truck list.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "game/progression/trucks_manager_clock.h"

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
  // The countdown's truck and its unlock moment, read from the store when the truck changes and
  // then at most once a second: a read builds the key and copies the stored text.
  int countdownId_ = -1;
  TrucksManagerClock::time_point unlockAt_{}, readAt_{};
  // The countdown's whole seconds and long form as last shown; none: show it anew.
  std::optional<std::pair<std::int64_t, bool>> shownSeconds_;
};

// Defined after the class: its defaults need the complete type.
inline NewCarUI::Shared NewCarUI::shared{};

}  // namespace game
