#include "game/ui/settings_panel.h"

#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/ads/pm.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/kit/kordex.h"
#include "game/run/game_manager.h"
#include "game/ui/panel_manager.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<SettingsPanel>("SettingsPanel")
                      .Field("key", &Panel::key)
                      .Field("popup", &Panel::popup)
                      .Field("audioOn", &SettingsPanel::audioOn)
                      .Field("audioOff", &SettingsPanel::audioOff)
                      .Field("vibOn", &SettingsPanel::vibOn)
                      .Field("vibOff", &SettingsPanel::vibOff)
                      .Field("consentsButton", &SettingsPanel::consentsButton)
                      .Field("additionalParameters", &SettingsPanel::additionalParameters)
                      .Field("qualityImage", &SettingsPanel::qualityImage);

const bool kActions =
    engine::UIActions::Method("SettingsPanel.QualityButton", &SettingsPanel::QualityButton) &&
    engine::UIActions::Method("SettingsPanel.AudioButton", &SettingsPanel::AudioButton) &&
    engine::UIActions::Method("SettingsPanel.VibrationButton", &SettingsPanel::VibrationButton) &&
    engine::UIActions::Method("SettingsPanel.ChangeConsentsButton", &SettingsPanel::ChangeConsentsButton) &&
    engine::UIActions::Method("SettingsPanel.RestartButton", &SettingsPanel::RestartButton) &&
    engine::UIActions::Method("SettingsPanel.CloseButton", &SettingsPanel::CloseButton);

void Click() {
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::click);
}

void SetActive(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

int SettingsPanel::Quality() {
  return engine::World::Current().prefs().GetInt(kPrefsQuality, kDefaultQuality);
}

void SettingsPanel::SetQuality(int value) { engine::World::Current().prefs().SetInt(kPrefsQuality, value); }

void SettingsPanel::SetQualityParameters() {
  const int q = Quality();
  if (q < 0 || q >= kQualityLevels) return;
  engine::QualitySettings& s = engine::World::Current().quality();
  // Level 0 turns shadows off at the lowest resolution; each level above doubles the resolution
  // from low (level 1) to very high (level 4).
  s.shadows = q > 0;
  s.shadowResolution = q == 0 ? 0 : q - 1;
}

void SettingsPanel::OnEnable() { Refresh(); }

void SettingsPanel::Show() {
  Refresh();
  Panel::Show();
}

void SettingsPanel::Hide() { Panel::Hide(); }

void SettingsPanel::HideInstant() { Panel::HideInstant(); }

void SettingsPanel::Refresh() {
  const bool sound = AudioManager::SoundsOn();
  SetActive(audioOn.get(), sound);
  SetActive(audioOff.get(), !sound);
  const bool vib = Vibration::VibrationOn();
  SetActive(vibOn.get(), vib);
  SetActive(vibOff.get(), !vib);
  SetActive(additionalParameters.get(), PM::GetRemoteParameterBool(kRemoteAdditionalParameters, false));
  SetQualityImage();
  LateUpdate();
}

void SettingsPanel::LateUpdate() {
  // The consent button reads as a switch: the dialog it opens changes the answer either way.
  engine::GameObject* b = consentsButton.get();
  engine::Text* label = b ? b->GetComponentInChildren<engine::Text>(true) : nullptr;
  if (!label) return;
  const std::string text = Kordex::HasConsent(ConsentType::analytics) ? "CONSENT: ON" : "CONSENT: OFF";
  if (label->text() != text) label->SetText(text);
}

void SettingsPanel::SetQualityImage() {
  const int q = Quality();
  for (int i = 0; i < static_cast<int>(qualityImage.size()); ++i) SetActive(qualityImage[i].get(), i == q);
}

void SettingsPanel::QualityButton() {
  Click();
  Vibration::PlaySlightVibe();
  // The sum is written before the remainder, so a stored level out of range comes back in range.
  const int next = Quality() + 1;
  SetQuality(next);
  SetQuality(next % kQualityLevels);
  SetQualityParameters();
  SetQualityImage();
}

void SettingsPanel::AudioButton() {
  AudioManager::SetSoundsOn(!AudioManager::SoundsOn());
  Click();
  Refresh();
}

void SettingsPanel::VibrationButton() {
  Click();
  Vibration::SetVibrationOn(!Vibration::VibrationOn());
  Refresh();
}

void SettingsPanel::ChangeConsentsButton() {
  Kordex::ShowConsent();
  Refresh();
}

void SettingsPanel::RestartButton() {
  Click();
  if (GameManager* gm = GameManager::Ins()) gm->RestartGame(0);
}

void SettingsPanel::CloseButton() {
  Click();
  PanelManager::PreviusState();
}

}  // namespace game
