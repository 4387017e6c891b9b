#pragma once
// The settings screen: sound and vibration switches, the five-step graphics quality (shadows),
// the consent dialog, a restart and the remotely enabled area of additional parameters.
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "game/ui/panel.h"

namespace game {

class SettingsPanel : public Panel {
 public:
  TORBAKK_COMPONENT(SettingsPanel)

  static constexpr const char* kPrefsQuality = "Prefs_Quality";
  static constexpr const char* kRemoteAdditionalParameters = "GAME_ADDITIONAL_PARAMETERS";
  static constexpr int kDefaultQuality = 2;
  static constexpr int kQualityLevels = 5;
  static constexpr const char* kPrefsVolume = "Prefs_Volume";  // master volume 0..1, default 1
  static constexpr float kVolumeStep = 0.1f;

  engine::Ref<engine::GameObject> audioOn;
  engine::Ref<engine::GameObject> audioOff;
  engine::Ref<engine::GameObject> vibOn;
  engine::Ref<engine::GameObject> vibOff;
  engine::Ref<engine::GameObject> consentsButton;  // its label shows the current answer
  engine::Ref<engine::GameObject> additionalParameters;
  std::vector<engine::Ref<engine::GameObject>> qualityImage;  // one per level 0..4
  engine::Ref<engine::Text> volumeText;
  // Shown only where the game runs in a desktop window.
  engine::Ref<engine::GameObject> fullscreenButton;
  engine::Ref<engine::GameObject> quitButton;
  // The box behind the controls: it fits the rows shown, its top edge staying put.
  engine::Ref<engine::GameObject> window;
  static constexpr float kWindowMargin = 50;  // canvas units below the last row

  static int Quality();
  static void SetQuality(int value);
  // Applies the shadow settings of the stored level; a level outside 0..4 changes nothing.
  static void SetQualityParameters();
  // The engine quality level (0..2) a step of the quality switch (0..4) uses.
  static int LevelOfStep(int step);
  // Everything stored that the settings set, applied at the start of the game.
  static void ApplyStoredSettings();
  static float Volume();
  static void SetVolume(float volume);

  void Show() override;
  void Hide() override;
  void HideInstant() override;
  void Refresh();
  void LateUpdate() override;
  void SetQualityImage();
  void FitWindow();

  void QualityButton();
  void AudioButton();
  void VibrationButton();
  void ChangeConsentsButton();
  void RestartButton();
  void CloseButton();
  void VolumeDownButton();
  void VolumeUpButton();
  void FullscreenButton();
  void QuitButton();

  void OnEnable() override;

 private:
  engine::Ref<engine::Text> consentLabel_;  // the consent button's label
  float windowTop_ = 0;
  bool windowTopKnown_ = false;
};

}  // namespace game
