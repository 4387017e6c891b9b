#pragma once
// The settings screen: sound and vibration switches, the five-step graphics quality (shadows),
// the consent dialog, a restart and the remotely enabled area of additional parameters.
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/ui/panel.h"

namespace game {

class SettingsPanel : public Panel {
 public:
  TORBAKK_COMPONENT(SettingsPanel)

  static constexpr const char* kPrefsQuality = "Prefs_Quality";
  static constexpr const char* kRemoteAdditionalParameters = "GAME_ADDITIONAL_PARAMETERS";
  static constexpr int kDefaultQuality = 2;
  static constexpr int kQualityLevels = 5;

  engine::Ref<engine::GameObject> audioOn;
  engine::Ref<engine::GameObject> audioOff;
  engine::Ref<engine::GameObject> vibOn;
  engine::Ref<engine::GameObject> vibOff;
  engine::Ref<engine::GameObject> consentsButton;  // its label shows the current answer
  engine::Ref<engine::GameObject> additionalParameters;
  std::vector<engine::Ref<engine::GameObject>> qualityImage;  // one per level 0..4

  static int Quality();
  static void SetQuality(int value);
  // Applies the shadow settings of the stored level; a level outside 0..4 changes nothing.
  static void SetQualityParameters();

  void Show() override;
  void Hide() override;
  void HideInstant() override;
  void Refresh();
  void LateUpdate() override;
  void SetQualityImage();

  void QualityButton();
  void AudioButton();
  void VibrationButton();
  void ChangeConsentsButton();
  void RestartButton();
  void CloseButton();

  void OnEnable() override;
};

}  // namespace game
