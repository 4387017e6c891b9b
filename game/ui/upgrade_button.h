#pragma once
// One button of the upgrade shop: shows its upgrade's level and price, buys a level for coins,
// or offers it for a video, or shows the golden frame.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "game/ads/pm.h"
#include "game/progression/upgrades_enum.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class UpgradeButtons;
class ButtonShine;
class RotatingAnim;
class UpdateProgress;

class UpgradeButton : public engine::Component {
 public:
  TORBAKK_COMPONENT(UpgradeButton)

  static constexpr float kRefreshInterval = 0.3f;
  static constexpr float kBonusShare = 0.6f;
  static constexpr float kPressScale = 0.9f;
  static constexpr float kPressSeconds = 0.1f;
  static constexpr float kOneTimeSeconds = 0.5f;
  static constexpr float kLevelTextFrom = -100;
  static constexpr float kLevelTextSeconds = 1;

  engine::Ref<engine::Text> valueText;
  engine::Ref<engine::Text> lvlText;
  engine::Ref<engine::Text> lvlNumberText;
  engine::Ref<engine::Text> golden_fame_lvl_text;
  std::string key;
  bool inactive = false;
  engine::Ref<engine::GameObject> videoButton;
  engine::Ref<engine::GameObject> normalButton;
  engine::Ref<engine::GameObject> goldenFrame;
  bool byVideo = false;
  engine::Ref<UpgradeButtons> system;
  engine::Ref<ButtonShine> shine;
  engine::Ref<RotatingAnim> rotating;
  VIDEO type = VIDEO::ENGINE;
  UpgradesEnum upgradeType = UpgradesEnum::NONE;
  engine::Ref<UpdateProgress> updateProgress;
  engine::Ref<engine::Image> shineBeam;
  engine::Ref<engine::Image> oneTime;

  void RefreshButton();
  void Upgrade();
  void UpgradePowerUp(bool forVideo, int value, bool fromGoldenFrame);
  void AddLevelText();
  void EngineSound(UpgradesEnum kind);
  // One shine sweep and one turn, for the shop's shine round.
  void PlayShine();
  bool isGoldenFrame() const { return isGoldenFrame_; }
  // A text colour on an inactive card: grey as the image material draws it, and dimmed.
  static engine::math::Color Greyed(const engine::math::Color& c);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void CollectGraphics();
  void ResetOneTime();

  std::vector<engine::Ref<engine::Image>> imgs_;
  // Texts grey with the images; each keeps the colour it was authored with.
  struct TextColour {
    engine::Ref<engine::Text> text;
    engine::math::Color colour;
  };
  std::vector<TextColour> texts_;
  static constexpr engine::math::Color kInactiveCard{0.45f, 0.45f, 0.47f, 1};
  engine::Ref<engine::Image> card_;  // the card's own face
  engine::math::Color cardColour_;
  bool collected_ = false;
  bool isGoldenFrame_ = false;
  bool oneTimeAnim_ = false;
  float interval_ = 0;
};

}  // namespace game
