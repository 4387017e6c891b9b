#pragma once
// One truck's card in the truck list: its icon, three bars comparing engine, tank and coin bonus,
// and the select button, the lock with the time left, or the challenge badge.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/progression/truck_param.h"
#include "game/ui/unlock_countdown.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class TruckUI : public engine::Component {
 public:
  TORBAKK_COMPONENT(TruckUI)

  static constexpr const char* kPanelChooseWorld = "choose world panel";
  static constexpr const char* kPanelGame = "game panel";
  static constexpr float kPanelDelay = 0.1f;  // s
  static constexpr float kOpenWorldEngineFactor = 1.2f;
  static constexpr const char* kDrive = "DRIVE";
  static constexpr const char* kDriving = "DRIVING";  // the truck in use

  int id = 0;
  bool openWorld = false;                        // the engine bar is drawn 1.2 times longer
  std::vector<engine::Ref<engine::Image>> bars;  // engine, tank, coin bonus
  engine::Ref<engine::GameObject> buttonGO;
  engine::Ref<engine::GameObject> buttonLock;
  engine::Ref<engine::GameObject> buttonChallenge;  // optional
  engine::Ref<engine::Text> text;                   // time left on the unlock timer
  engine::Ref<engine::Text> goLabel;                // optional: the select button's label
  engine::Ref<engine::Image> icon;                  // the truck's picture
  std::optional<TruckParam> param;
  bool isButtonAnim = false;

  struct BarScales {
    float engine = 0.5f, fuel = 0.5f, moreCoins = 0.5f;
  };
  // Horizontal scales of the three bars: 0.5 for a factor of 1, full length (1.5) from 1.333
  // (engine; 1.278 with openWorld) and 1.4 (tank, coin bonus).
  static BarScales Scales(const TruckParam& p, bool openWorld);
  static void SetXScale(engine::Image* img, float x);

  // Reads the truck's record and sets the bars and the icon.
  void Refresh();
  void GOBUtton();
  void ButtonAnim();

  void OnEnable() override;
  void Update() override;

 private:
  UnlockCountdown countdown_;  // the lock's time left
};

}  // namespace game
