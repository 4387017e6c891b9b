/*
 * Turns button presses into changed settings and shows the current settings on the panel. Quality
 * and volume live in the world's prefs and are handled by static methods, so ApplyStoredSettings()
 * needs no panel. The sound, vibration, consent and volume handlers finish with Refresh(), which
 * sets the controls from the current state, while QualityButton() updates just its images.
 * Refresh() decides which rows are active before FitWindow() measures them. LateUpdate() keeps the
 * consent label current between refreshes.
 */
#include "game/ui/settings_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/core/world.h"
#include "engine/render/quality_levels.h"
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
                      .Field("qualityImage", &SettingsPanel::qualityImage)
                      .Field("volumeText", &SettingsPanel::volumeText)
                      .Field("fullscreenButton", &SettingsPanel::fullscreenButton)
                      .Field("quitButton", &SettingsPanel::quitButton)
                      .Field("window", &SettingsPanel::window);

// The chain registers from top to bottom and stops at the first call that returns false, leaving
// the names after it unregistered.
const bool kActions =
    engine::UIActions::Method("SettingsPanel.QualityButton", &SettingsPanel::QualityButton) &&
    engine::UIActions::Method("SettingsPanel.AudioButton", &SettingsPanel::AudioButton) &&
    engine::UIActions::Method("SettingsPanel.VibrationButton", &SettingsPanel::VibrationButton) &&
    engine::UIActions::Method("SettingsPanel.ChangeConsentsButton", &SettingsPanel::ChangeConsentsButton) &&
    engine::UIActions::Method("SettingsPanel.RestartButton", &SettingsPanel::RestartButton) &&
    engine::UIActions::Method("SettingsPanel.CloseButton", &SettingsPanel::CloseButton) &&
    engine::UIActions::Method("SettingsPanel.VolumeDownButton", &SettingsPanel::VolumeDownButton) &&
    engine::UIActions::Method("SettingsPanel.VolumeUpButton", &SettingsPanel::VolumeUpButton) &&
    engine::UIActions::Method("SettingsPanel.FullscreenButton", &SettingsPanel::FullscreenButton) &&
    engine::UIActions::Method("SettingsPanel.QuitButton", &SettingsPanel::QuitButton);

void Click() {
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::click);
}

void SetActive(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

// Returns the stored number unchecked, or step 2 when none is stored, so callers have to cope with
// values outside 0..4.
int SettingsPanel::Quality() {
  return engine::World::Current().prefs().GetInt(kPrefsQuality, kDefaultQuality);
}

void SettingsPanel::SetQuality(int value) { engine::World::Current().prefs().SetInt(kPrefsQuality, value); }

void SettingsPanel::SetQualityParameters() {
  engine::QualitySettings& s = engine::World::Current().quality();
  if (s.forcedLevel >= 0) {
    // A level from the command line wins over the stored step for the whole run.
    engine::QualityLevels::Apply(s, s.forcedLevel);
    return;
  }
  const int q = Quality();
  if (q < 0 || q >= kQualityLevels) return;
  // The five steps share the engine's three levels (shadows off / moving objects only / all,
  // scenery, particles, anti-aliasing); each step keeps its own shadow map size, from low
  // (steps 0 and 1) to very high (step 4).
  engine::QualityLevels::Apply(s, LevelOfStep(q));
  // Steps 0 to 4 give 0, 0, 1, 2 and 3. This follows Apply() so that the step's own value is
  // written last, even where two steps share a level, as 3 and 4 do.
  s.shadowResolution = q == 0 ? 0 : q - 1;
}

int SettingsPanel::LevelOfStep(int step) {
  static constexpr int kLevel[kQualityLevels] = {0, 1, 1, 2, 2};
  // The clamp keeps the index inside the table: step 7 reads the last entry and gives level 2,
  // step -1 gives level 0.
  return kLevel[std::clamp(step, 0, kQualityLevels - 1)];
}

void SettingsPanel::ApplyStoredSettings() {
  SetQualityParameters();
  engine::AudioListener::SetVolume(Volume());
}

float SettingsPanel::Volume() {
  // Clamped on reading as well, so a stored value outside 0..1 reaches neither the listener nor
  // the percentage label.
  return std::clamp(engine::World::Current().prefs().GetFloat(kPrefsVolume, 1.0f), 0.0f, 1.0f);
}

// Stores the rounded volume and applies it at once. For example, 0.34 / 0.1 rounds to 3 and gives
// 0.3.
void SettingsPanel::SetVolume(float volume) {
  // Whole steps, so ten presses always reach silence or full volume exactly.
  const float v = std::clamp(std::round(volume / kVolumeStep) * kVolumeStep, 0.0f, 1.0f);
  engine::World::Current().prefs().SetFloat(kPrefsVolume, v);
  engine::AudioListener::SetVolume(v);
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
  // Each on/off pair is driven by one flag and its negation, so the two pictures never show
  // together.
  SetActive(audioOn.get(), sound);
  SetActive(audioOff.get(), !sound);
  const bool vib = Vibration::VibrationOn();
  SetActive(vibOn.get(), vib);
  SetActive(vibOff.get(), !vib);
  SetActive(additionalParameters.get(), PM::GetRemoteParameterBool(kRemoteAdditionalParameters, false));
  SetQualityImage();
  // Rounding matters here: a product such as 69.99999 would read 69 if it were just cut to an int.
  if (volumeText)
    volumeText->SetText("VOLUME " + std::to_string(static_cast<int>(std::lround(Volume() * 100))) + "%");
  const bool desktop = engine::World::Current().application().desktopWindow;
  SetActive(fullscreenButton.get(), desktop);
  SetActive(quitButton.get(), desktop);
  // Has to follow the SetActive calls above, because inactive rows are left out of the height.
  FitWindow();
  // Called directly so that the consent label is already right when the refresh ends.
  LateUpdate();
}

void SettingsPanel::FitWindow() {
  auto* box = window ? dynamic_cast<engine::RectTransform*>(&window->transform()) : nullptr;
  if (!box) return;
  // The top edge is taken once, from the box's first layout, because each later call changes both
  // its size and its position. Measuring again would make the edge depend on earlier fits.
  if (!windowTopKnown_) {
    // Half the height above the position is the top edge only for a box with a vertically centred
    // pivot and no vertical stretch.
    windowTop_ = box->anchoredPosition().y + box->sizeDelta().y * 0.5f;
    windowTopKnown_ = true;
  }
  // Rows hang from the box's top edge; the lowest shown one sets the height.
  float lowest = 0;
  for (engine::Transform* child : box->children()) {
    const auto* row = dynamic_cast<const engine::RectTransform*>(child);
    // Inactive rows take no space, so the desktop buttons leave no gap elsewhere. Children not
    // anchored to the top are skipped, since their positions aren't measured from the top edge.
    if (!row || !row->gameObject().activeSelf() || row->anchorMax().y < 1) continue;
    lowest = std::min(lowest, row->anchoredPosition().y - row->sizeDelta().y * (1 - row->pivot().y));
  }
  // lowest is zero or negative, so subtracting it adds to the margin: -340 gives 390. With no rows
  // shown the height is the margin alone, 50.
  const float height = kWindowMargin - lowest;
  box->SetSizeDelta({box->sizeDelta().x, height});
  // Moves the centre to keep the top edge in place: a top of 200 and a height of 390 give y = 5,
  // and 5 + 195 is 200 again.
  box->SetAnchoredPosition({box->anchoredPosition().x, windowTop_ - height * 0.5f});
}

void SettingsPanel::LateUpdate() {
  // The consent button reads as a switch: the dialog it opens changes the answer either way.
  // The label is found once, not by a search of the button every frame.
  if (!consentLabel_)
    if (engine::GameObject* b = consentsButton.get())
      consentLabel_ = engine::Ref<engine::Text>(b->GetComponentInChildren<engine::Text>(true));
  engine::Text* label = consentLabel_.get();
  if (!label) return;
  const std::string text = Kordex::HasConsent(ConsentType::analytics) ? "CONSENT: ON" : "CONSENT: OFF";
  // Compared first, so an unchanged label isn't set again every frame.
  if (label->text() != text) label->SetText(text);
}

void SettingsPanel::SetQualityImage() {
  const int q = Quality();
  // A stored step with no matching image switches them all off.
  for (int i = 0; i < static_cast<int>(qualityImage.size()); ++i) SetActive(qualityImage[i].get(), i == q);
}

void SettingsPanel::QualityButton() {
  Click();
  Vibration::PlaySlightVibe();
  // The sum is written before the remainder, so a stored level out of range comes back in range.
  const int next = Quality() + 1;
  SetQuality(next);
  // From step 4 the sum is 5 and the remainder 0, so the switch wraps round to the lowest step.
  SetQuality(next % kQualityLevels);
  // The player's choice ends a command-line override.
  engine::World::Current().quality().forcedLevel = -1;
  // Works only after forcedLevel is cleared; otherwise it would apply the forced level and return
  // before reading the new step.
  SetQualityParameters();
  SetQualityImage();
}

void SettingsPanel::AudioButton() {
  // Flipped before Click(), so the click is requested under the new setting.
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

void SettingsPanel::VolumeDownButton() {
  // The volume changes before the click, so the click is requested at the new level.
  SetVolume(Volume() - kVolumeStep);
  Click();
  Refresh();
}

void SettingsPanel::VolumeUpButton() {
  SetVolume(Volume() + kVolumeStep);
  Click();
  Refresh();
}

void SettingsPanel::FullscreenButton() {
  Click();
  // Leaves a request in the application state; the window mode isn't changed here.
  engine::World::Current().application().fullscreenToggleRequested = true;
}

void SettingsPanel::QuitButton() {
  Click();
  engine::Application::Quit();
}

void SettingsPanel::CloseButton() {
  Click();
  PanelManager::PreviusState();
}

}  // namespace game
